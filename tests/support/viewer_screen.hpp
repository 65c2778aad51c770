#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "sample_dumps.hpp"
#include "screen/console.hpp"
#include "support/run_binary.hpp"
#include "support/scripted_front_end.hpp"

namespace zelv::testing {

// A generated sample shown as the program shows it: the dump written to a fresh directory
// (without a palette file), the switch letters read by the program's own argument reading, and
// a run of the viewer over it, with no key pressed.
class ShownSample {
 public:
  // `switches`: letters such as "x" or "dp", "-" for none. nullptr for an unknown sample or
  // letters that are no switches.
  static std::unique_ptr<ShownSample> show(std::string_view sample, std::string_view switches) {
    const auto bytes = samples::sample_named(sample);
    if (!bytes) return nullptr;
    std::unique_ptr<ShownSample> shown(new ShownSample);
    shown->dir_ = fresh_dir("shown");
    const auto path = shown->dir_ / std::string(sample);
    write_file(path, *bytes);
    for (const auto& page : samples::pages_beside(sample))
      write_file(shown->dir_ / page.name, page.bytes);
    std::vector<std::string> arguments;
    if (switches != "-") {
      for (const char letter : switches) arguments.push_back(std::string("/") + letter);
    }
    arguments.push_back(path.string());
    shown->parsed_ = driver::parse_arguments(
        arguments, [](const std::string& p) { return std::filesystem::exists(p); });
    if (shown->parsed_.outcome != driver::ArgumentsOutcome::run) return nullptr;
    shown->run_ =
        driver::Run::start(shown->parsed_.options, shown->console_, shown->keys_, nullptr);
    if (!shown->run_) return nullptr;
    shown->run_->show_all();
    return shown;
  }

  ~ShownSample() {
    run_.reset();
    std::fclose(quiet_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const screen::ScreenModel& screen() { return run_->display().screen(); }

 private:
  ShownSample() = default;

  std::FILE* quiet_ = std::fopen("/dev/null", "w");
  screen::Console console_{nullptr, false, quiet_, quiet_};
  ScriptedFrontEnd keys_;
  std::filesystem::path dir_;
  driver::ParsedArguments parsed_;
  std::unique_ptr<driver::Run> run_;
};

}  // namespace zelv::testing
