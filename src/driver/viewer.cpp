#include "driver/viewer.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "driver/messages.hpp"
#include "driver/tree_walk.hpp"
#include "format/names.hpp"

namespace zelv::driver {
namespace {

// The slideshow's wait looks for a key this often.
constexpr auto kSlideshowPoll = std::chrono::milliseconds(5);

using screen::KeyAction;

bool jumps(KeyAction action) {
  return action == KeyAction::previous || action == KeyAction::first || action == KeyAction::last;
}

}  // namespace

Viewer::Viewer(const RunOptions& options, std::unique_ptr<ImageBuffer> buffer,
               screen::Display& display, screen::Console& console,
               output::SnapshotWriter* snapshots, output::ExportWriter* exports, bool screen_seen)
    : options_(options),
      display_(display),
      console_(console),
      show_(options, std::move(buffer), display, console, snapshots, exports, screen_seen,
            listings_, entry_source_, outcome_),
      waits_(!options.wait_key && !options.delay && display.holds_pictures()) {
  if (waits_) display_.hold_every_picture();
}

void Viewer::show_all(const std::vector<std::string>& paths) {
  paths_ = &paths;
  if (!reach(0)) {
    // With nothing to show, the host still keeps the screen and its messages until a key.
    hold();
    return;
  }
  if (waits_) {
    walk_waiting();
    return;
  }
  for (std::optional<std::size_t> at = 0; at;) {
    show_.show_progress(*at, entries_.size());
    at = walk_on(*at, wait_step(show_.show(entries_[*at])));
  }
}

std::optional<std::size_t> Viewer::walk_on(std::size_t at, std::optional<KeyAction> action) {
  bool held = false;
  for (;;) {
    if (action == KeyAction::quit) return std::nullopt;
    if (action && jumps(*action)) {
      if (const auto target = jump_target(*action, at)) return target;
      // Backspace at the first stays on it: the wait goes on.
      action = held ? hold() : display_.wait_for_action();
      continue;
    }
    const bool last = !reach(at + 1);
    if (held || !(last || (holding_ && !action))) {
      if (last) return std::nullopt;
      return at + 1;
    }
    held = true;
    action = hold();
    if (!action) return std::nullopt;
    holding_ = true;
  }
}

void Viewer::walk_waiting() {
  // The position counts every entry: the arguments are all listed before the first picture.
  while (reach(entries_.size())) {
  }
  for (std::size_t at = 0;;) {
    show_.show(entries_[at]);
    display_.walk_position(position(at));
    std::optional<std::size_t> target;
    while (!target) {
      const std::optional<KeyAction> action = hold();
      if (!action || *action == KeyAction::quit) return;
      if (jumps(*action)) {
        target = jump_target(*action, at);
      } else if (at + 1 < entries_.size()) {
        target = at + 1;
      }
    }
    at = *target;
  }
}

std::string Viewer::position(std::size_t at) const {
  const std::string number = std::to_string(at + 1);
  const std::string count = std::to_string(entries_.size());
  const std::string name(split_name(entries_[at].name).leaf);
  const ScreenKind kind = show_.shown_kind();
  if (kind == ScreenKind::none)
    return screen::fill_in(messages::kWalkPosition, {number, count, name});
  const render::PictureShape& shape = show_.shown_shape();
  return screen::fill_in(messages::kWalkPicture,
                         {number, count, name, facts_of(kind).screens, std::to_string(shape.width),
                          std::to_string(shape.height)});
}

bool Viewer::reach(std::size_t index) {
  while (entries_.size() <= index && paths_ != nullptr && paths_listed_ < paths_->size()) {
    const std::string& argument = (*paths_)[paths_listed_++];
    if (argument.empty()) continue;
    ArgumentEntries listed =
        list_argument(argument, options_.recursive, options_.folder, listings_);
    for (const std::string& directory : listed.too_deep) {
      console_.host_error(messages::kTooDeep, directory, std::to_string(kMaxTreeDepth));
    }
    if (listed.entries.empty()) {
      console_.out_line(messages::own_text(console_, messages::kNoMatch));
      outcome_.note_no_match(argument);
      continue;
    }
    std::move(listed.entries.begin(), listed.entries.end(), std::back_inserter(entries_));
  }
  return index < entries_.size();
}

std::optional<std::size_t> Viewer::jump_target(KeyAction action, std::size_t at) {
  std::size_t target = at;
  if (action == KeyAction::previous && at > 0) target = at - 1;
  if (action == KeyAction::first) target = 0;
  if (action == KeyAction::last) {
    while (reach(entries_.size())) {
    }
    target = entries_.size() - 1;
  }
  if (target == at) return std::nullopt;
  return target;
}

std::optional<KeyAction> Viewer::hold() {
  finish_output();
  console_.flush();
  return display_.wait_for_last_action();
}

bool Viewer::one_entry_for_stdout(const std::vector<std::string>& paths) {
  if (!show_.exports_to_stdout()) return true;
  std::size_t entries = 0;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    entries += list_argument(path, options_.recursive, options_.folder, listings_).entries.size();
  }
  if (entries <= 1) return true;
  too_many_for_stdout_ = true;
  console_.host_error(messages::kTooManyForStdout, std::to_string(entries));
  return false;
}

std::optional<KeyAction> Viewer::wait_step(bool drawn) {
  if (!options_.wait_key) return drawn && options_.delay ? slideshow_wait() : std::nullopt;
  // Someone looking at the picture may look at its snapshot and export too.
  finish_output();
  console_.out_line(messages::kBell);
  console_.flush();
  return display_.wait_for_action();
}

std::optional<KeyAction> Viewer::slideshow_wait() {
  using Clock = std::chrono::steady_clock;
  finish_output();
  console_.flush();
  const auto until = Clock::now() + *options_.delay;
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    if (display_.key_waiting() != 0) return display_.wait_for_action();
    std::this_thread::sleep_for(std::min<Clock::duration>(kSlideshowPoll, until - now));
  }
  return std::nullopt;
}

}  // namespace zelv::driver
