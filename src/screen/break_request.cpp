#include "screen/break_request.hpp"

#include <atomic>

namespace zelv::screen {
namespace {

std::atomic<int> pending_break{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from signal handlers");

}  // namespace

int request_break(int exit_code) { return pending_break.exchange(exit_code); }

bool break_requested() { return requested_break() != 0; }

int requested_break() { return pending_break.load(); }

void throw_if_break_requested() {
  const int code = pending_break.load();
  if (code != 0) throw BreakRequested{code};
}

}  // namespace zelv::screen
