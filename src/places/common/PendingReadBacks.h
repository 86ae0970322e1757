#pragma once
// Read-backs a place asks for every frame and never waits for: at most eight stay queued (a ninth pushes the
// oldest out), and the newest one that has landed is taken together with every older one.
#include <cstddef>
#include <deque>
#include <memory>

namespace lum {

struct BytesBack;

class PendingReadBacks {
 public:
  static constexpr std::size_t kMostWaiting = 8;

  void add(std::shared_ptr<BytesBack> back);
  // The newest finished read-back, which leaves the queue with all older ones; null when none has finished.
  std::shared_ptr<BytesBack> takeNewestFinished();
  std::size_t waiting() const { return queue_.size(); }

 private:
  std::deque<std::shared_ptr<BytesBack>> queue_;
};

}  // namespace lum
