#pragma once
// The list of chosen picture or video files that places read: one holder replaces it, slideshows and video walls
// take snapshots. Readers remember the change count of their last snapshot and take a new one only when it moved.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lum {

class PictureChoice {
 public:
  // Replaces the list and counts one change, also when the new list equals the old.
  void set(std::vector<std::string> paths);
  // Replaces the list only while the change count is still `count`; answers whether it did.
  bool setIfUnchanged(std::uint32_t count, std::vector<std::string> paths);
  // The list and, in `count`, the change count it belongs to, copied together.
  std::vector<std::string> snapshot(std::uint32_t& count) const;
  // The change count now, without the list.
  std::uint32_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::atomic<std::uint32_t> changes_{0};
};

}  // namespace lum
