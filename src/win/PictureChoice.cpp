/*
 * A single mutex guards the list, and the change count is bumped inside it. A snapshot's count
 * therefore always belongs to the list it copies, and setIfUnchanged compares and replaces in one
 * step.
 */
#include "win/PictureChoice.h"

#include <utility>

namespace lum {

void PictureChoice::set(std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  paths_ = std::move(paths);
  changes_.fetch_add(1, std::memory_order_acq_rel);
}

bool PictureChoice::setIfUnchanged(std::uint32_t count, std::vector<std::string> paths) {
  std::lock_guard lock(mutex_);
  if (changes_.load(std::memory_order_acquire) != count) return false;
  paths_ = std::move(paths);
  changes_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

std::vector<std::string> PictureChoice::snapshot(std::uint32_t& count) const {
  std::lock_guard lock(mutex_);
  count = changes_.load(std::memory_order_acquire);
  return paths_;
}

}  // namespace lum
