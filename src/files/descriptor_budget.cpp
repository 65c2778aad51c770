#include "files/descriptor_budget.hpp"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

namespace zelv::files {

DescriptorBudget& DescriptorBudget::writers() {
  static DescriptorBudget budget([] {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::size_t{0};
    // An unlimited or huge limit still counts no further than a writer could ever want.
    const rlim_t most = std::min<rlim_t>(limit.rlim_cur, 1u << 16);
    return most > kDescriptorsForReads ? static_cast<std::size_t>(most) - kDescriptorsForReads
                                       : std::size_t{0};
  }());
  return budget;
}

void DescriptorBudget::take(std::size_t count) {
  std::unique_lock lock(mutex_);
  given_back_.wait(lock, [&] { return held_ + count <= capacity_; });
  held_ += count;
}

bool DescriptorBudget::try_take(std::size_t count) {
  std::lock_guard lock(mutex_);
  if (held_ + count > capacity_) return false;
  held_ += count;
  return true;
}

void DescriptorBudget::give_back(std::size_t count) {
  if (count == 0) return;
  {
    std::lock_guard lock(mutex_);
    held_ -= count;
    ++returns_;
  }
  given_back_.notify_all();
}

bool DescriptorBudget::wait_for_some_given_back() {
  std::unique_lock lock(mutex_);
  if (held_ == 0) return false;
  const unsigned long seen = returns_;
  given_back_.wait(lock, [&] { return returns_ != seen; });
  return true;
}

int open_for_reading(const char* path, int flags) {
  for (;;) {
    const int fd = ::open(path, flags);
    if (fd >= 0 || errno != EMFILE) return fd;
    if (!DescriptorBudget::writers().wait_for_some_given_back()) {
      errno = EMFILE;
      return -1;
    }
  }
}

}  // namespace zelv::files
