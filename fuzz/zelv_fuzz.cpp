// libFuzzer target: one picture file (and its palette file) shown by the real viewing loop into
// the screen model, with the switches, keys and encoding that the input's control bytes choose.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/run.hpp"
#include "driver/switches.hpp"
#include "format/names.hpp"
#include "fuzz_input.hpp"
#include "output/snapshot.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"

namespace {

namespace fs = std::filesystem;
using zelv::fuzz::FuzzCase;

fs::path g_root;  // this process's own directory: pics/ for the files, snap/ for snapshots
std::FILE* g_out = nullptr;
std::FILE* g_err = nullptr;
std::unique_ptr<zelv::output::SnapshotWriter> g_snapshots;

// A space at one chosen key poll; nothing else is ever typed.
class FuzzFrontEnd final : public zelv::screen::FrontEnd {
 public:
  explicit FuzzFrontEnd(int space_at_poll) : space_at_poll_(space_at_poll) {}
  bool key_waiting(const zelv::screen::ScreenModel&) override {
    ++polls_;
    return !typed_ && space_at_poll_ != 0 && polls_ >= space_at_poll_;
  }
  std::optional<std::uint8_t> read_key(const zelv::screen::ScreenModel&) override {
    if (typed_ || space_at_poll_ == 0) return std::nullopt;
    typed_ = true;
    return ' ';
  }

 private:
  int space_at_poll_;
  int polls_ = 0;
  bool typed_ = false;
};

void empty_directory(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

// False where the name cannot be a file (".", "..").
bool write_bytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return out.good();
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  std::vector<std::uint8_t> bytes(ec ? 0 : size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// What the viewer must never do to a user's files: change a picture or a palette file, or touch
// an existing .rgb file behind its 48th byte.
struct Untouchable {
  fs::path path;
  std::vector<std::uint8_t> bytes;
  std::size_t from = 0;
};

void check_untouched(const std::vector<Untouchable>& files) {
  for (const Untouchable& file : files) {
    const auto now = read_bytes(file.path);
    if (now.size() != file.bytes.size() ||
        !std::equal(now.begin() + static_cast<std::ptrdiff_t>(file.from), now.end(),
                    file.bytes.begin() + static_cast<std::ptrdiff_t>(file.from))) {
      std::fprintf(stderr, "zelv_fuzz: %s was changed\n", file.path.c_str());
      std::abort();
    }
  }
}

// Page 1 beside the entry in the form the palette bytes choose; nothing for a name without pages.
void put_companion(const fs::path& pics, const std::string& name,
                   const std::vector<std::uint8_t>& bytes, std::vector<Untouchable>& untouchable) {
  const std::string page1 = zelv::page1_name(name, zelv::kind_of_name(name));
  if (page1.empty() || page1 == name) return;
  const fs::path path = pics / page1;
  std::error_code ec;
  if (bytes.empty()) {
    fs::create_symlink(name, path, ec);
    return;
  }
  switch (bytes[0]) {
    case zelv::fuzz::companion_directory:
      fs::create_directory(path, ec);
      return;
    case zelv::fuzz::companion_fifo:
      ::mkfifo(path.c_str(), 0600);
      return;
    case zelv::fuzz::companion_device_link:
      fs::create_symlink("/dev/zero", path, ec);
      return;
    case zelv::fuzz::companion_dangling_link:
      fs::create_symlink("nowhere", path, ec);
      return;
    default:
      if (write_bytes(path, bytes.data(), bytes.size())) untouchable.push_back({path, bytes});
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "zelv-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_root = pattern;
  fs::create_directory(g_root / "pics");
  fs::create_directory(g_root / "snap");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_root, ec);
  });
  // ZELV_FUZZ_VERBOSE=1 shows the run's output, for looking at one input.
  const char* verbose = std::getenv("ZELV_FUZZ_VERBOSE");
  g_out = verbose != nullptr && *verbose == '1' ? stdout : std::fopen("/dev/null", "w");
  g_err = g_out == stdout ? stderr : g_out;
  g_snapshots = std::make_unique<zelv::output::SnapshotWriter>((g_root / "snap").string(), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzCase c = zelv::fuzz::decode({data, size});
  const fs::path pics = g_root / "pics";
  empty_directory(pics);
  empty_directory(g_root / "snap");

  const std::string extension(zelv::fuzz::kExtensions[c.extension]);
  const std::string stem = c.stem.empty() ? "X" : c.stem;
  const std::string name = extension.empty() ? stem : stem + "." + extension;
  const std::string base = stem.substr(0, stem.find('.'));
  const std::string palette_name =
      base + ".PL" + (extension.size() >= 3 ? std::string(1, zelv::kind_letter(extension)) : "5");
  const std::string rgb_name = base + ".rgb";

  std::vector<Untouchable> untouchable;
  if (write_bytes(pics / name, c.dump.data(), c.dump.size()) && name != rgb_name) {
    untouchable.push_back({pics / name, {c.dump.begin(), c.dump.end()}});
  }
  if (c.palette_file && palette_name != name &&
      write_bytes(pics / palette_name, c.palette.data(), c.palette.size()) &&
      palette_name != rgb_name) {
    untouchable.push_back({pics / palette_name, c.palette});
  }
  if (c.palette_file) put_companion(pics, name, c.palette, untouchable);
  if (rgb_name != name && rgb_name != palette_name) {
    if (c.existing_rgb) {
      std::vector<std::uint8_t> old(100);
      for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(0xA5 ^ i);
      if (write_bytes(pics / rgb_name, old.data(), old.size())) {
        untouchable.push_back({pics / rgb_name, old, 48});
      }
    } else if (c.rgb_directory) {
      std::error_code ec;  // a name that cannot be a directory is no case to test
      fs::create_directory(pics / rgb_name, ec);
    }
  }

  // The switches go through the real argument reading, as the command line would give them.
  std::vector<std::string> arguments;
  for (std::size_t bit = 0; bit < zelv::fuzz::kSwitchLetters.size(); ++bit) {
    if (c.switches & (1u << bit))
      arguments.push_back(std::string("/") + zelv::fuzz::kSwitchLetters[bit]);
  }
  if (c.wait_key) arguments.push_back("/k");
  for (std::size_t bit = 0; bit < zelv::fuzz::kLongOptionWords.size(); ++bit) {
    if (c.long_options & (1u << bit))
      arguments.push_back(std::string(zelv::fuzz::kLongOptionWords[bit]));
  }
  arguments.push_back(pics.string() + "/");
  const auto parsed = zelv::driver::parse_arguments(arguments, [](const std::string& p) {
    std::error_code ec;
    return fs::exists(p, ec);
  });
  if (parsed.outcome != zelv::driver::ArgumentsOutcome::run) std::abort();

  // What the program does from its allocation on, with this front end and quiet streams.
  FuzzFrontEnd front_end(c.space_at_poll);
  zelv::screen::Console console(nullptr, c.shift_jis, g_out, g_err);
  const auto run = zelv::driver::Run::start(parsed.options, console, front_end,
                                            c.snapshots ? g_snapshots.get() : nullptr);
  if (!run) return 0;
  run->show_all();

  check_untouched(untouchable);
  return 0;
}
