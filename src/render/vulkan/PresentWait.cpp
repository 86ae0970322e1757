/*
 * Keeps PresentPacing's bookkeeping: issueId numbers presentations, idToAwait picks the one to
 * wait for, settle turns each wait's answer into a verdict that may pause or stop pacing, and
 * swapChainMade restarts the ids.
 */
#include "render/vulkan/PresentWait.h"

#include <algorithm>
#include <cmath>

#include "render/vulkan/DeviceState.h"

namespace lum::vulkan::detail {
namespace {

// Timeouts in a row, counted while the caller keeps up, after which waits pause until the next swap chain.
constexpr std::uint32_t kTimeoutsBeforePause = 3;

}  // namespace

std::uint64_t PresentPacing::issueId() {
  if (!inUse()) return 0;
  return ++lastIdIssued_;
}

std::uint64_t PresentPacing::idToAwait() const {
  // With kLag 2 the answer trails the last issued id by one: after id 5 it is 4, or 0 if 4 was
  // already reported shown; after id 1 it is 0.
  const std::uint64_t id = kLag - 1 < lastIdIssued_ ? lastIdIssued_ - (kLag - 1) : 0;
  return id > lastIdShown_ ? id : 0;
}

WaitVerdict PresentPacing::settle(std::uint64_t id, VkResult result, bool countTimeouts) {
  lastIdShown_ = std::max(lastIdShown_, id);
  WaitVerdict verdict;
  switch (result) {
    case VK_SUCCESS:
    case VK_SUBOPTIMAL_KHR:
      verdict.shown = true;
      timeoutsInARow_ = 0;
      return verdict;
    case VK_ERROR_OUT_OF_DATE_KHR:
    case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
      verdict.outOfDate = true;
      return verdict;
    case VK_TIMEOUT:
      // Only counted timeouts pause, and only the third in a row; any shown answer resets the
      // count.
      if (countTimeouts && ++timeoutsInARow_ >= kTimeoutsBeforePause) return giveUp(false);
      return verdict;
    default:
      return giveUp(true);
  }
}

WaitVerdict PresentPacing::giveUp(bool forGood) {
  paused_ = true;
  stopped_ = stopped_ || forGood;
  WaitVerdict verdict;
  verdict.gaveUp = true;
  verdict.firstGiveUp = !toldGivenUp_;
  toldGivenUp_ = true;
  return verdict;
}

void PresentPacing::swapChainMade() {
  lastIdIssued_ = 0;
  lastIdShown_ = 0;
  timeoutsInARow_ = 0;
  paused_ = stopped_;
}

std::string displayStoppedNotice(VkResult result) {
  return std::string{"The display stopped saying when it has shown a picture ("} + resultName(result) +
         "), so each frame now waits on a screen image, as before; nothing is needed of you.";
}

// 60 Hz gives about 66.7 ms; 240 Hz is raised to 20 ms and 30 Hz lowered to 100 ms.
std::uint64_t displayWaitNanoseconds(double refreshHz) {
  double seconds = 0.1;
  if (std::isfinite(refreshHz) && refreshHz > 0) seconds = std::clamp(4.0 / refreshHz, 0.02, 0.1);
  return static_cast<std::uint64_t>(std::llround(seconds * 1e9));
}

}  // namespace lum::vulkan::detail
