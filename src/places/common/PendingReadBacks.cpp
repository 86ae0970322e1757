#include "places/common/PendingReadBacks.h"

#include <utility>

#include "render/FramePasses.h"

namespace lum {

void PendingReadBacks::add(std::shared_ptr<BytesBack> back) {
  if (!back) return;
  if (queue_.size() >= kMostWaiting) queue_.pop_front();
  queue_.push_back(std::move(back));
}

std::shared_ptr<BytesBack> PendingReadBacks::takeNewestFinished() {
  for (std::size_t i = queue_.size(); i-- > 0;) {
    if (!queue_[i]->ready) continue;
    std::shared_ptr<BytesBack> newest = queue_[i];
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return newest;
  }
  return nullptr;
}

}  // namespace lum
