#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zelv::files {

// The descriptors the run's own reads keep free (standard streams, a listing, the dump, its
// palette file and page 1, the containers it is in, a catalogue or a module being loaded).
inline constexpr std::size_t kDescriptorsForReads = 16;

// The descriptors that threads writing files may hold at once: what the process may open, less
// what its reads need. A writer takes its share before it opens anything and gives it back once
// the files are closed; a read that meets EMFILE all the same waits for them to give some back.
class DescriptorBudget {
 public:
  explicit DescriptorBudget(std::size_t capacity) : capacity_(capacity) {}
  DescriptorBudget(const DescriptorBudget&) = delete;
  DescriptorBudget& operator=(const DescriptorBudget&) = delete;

  // The process's own, sized by RLIMIT_NOFILE when first asked.
  static DescriptorBudget& writers();

  std::size_t capacity() const { return capacity_; }
  // Waits until `count` are free; never more than the capacity may be asked for.
  void take(std::size_t count);
  // Takes `count` if they are free now.
  bool try_take(std::size_t count);
  void give_back(std::size_t count);
  // Waits until writers give some back; false at once while they hold none.
  bool wait_for_some_given_back();

 private:
  std::mutex mutex_;
  std::condition_variable given_back_;
  std::size_t capacity_;
  std::size_t held_ = 0;
  unsigned long returns_ = 0;
};

// ::open for a read; EMFILE while writers hold descriptors waits for them and tries again.
int open_for_reading(const char* path, int flags);

}  // namespace zelv::files
