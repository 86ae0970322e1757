#pragma once
// Pacing by the display's own report of shown pictures (present id and present wait): the id each presentation
// carries, which picture a wait is for, how long it may take, and what its answer does to the pacing. The wait
// itself is the caller's; this class only decides, so that every answer the display can give is easy to try.
#include <cstdint>
#include <string>

#include <vulkan/vulkan.h>

namespace lum::vulkan::detail {

// What one wait's answer means for the caller.
struct WaitVerdict {
  bool shown = false;
  // The swap chain no longer matches the window.
  bool outOfDate = false;
  // Present wait was given up by this answer; `firstGiveUp` when it is the first time for this presenter, so the
  // notice is told once.
  bool gaveUp = false;
  bool firstGiveUp = false;
};

class PresentPacing {
 public:
  // `offered`: the device has present id and present wait. `wanted`: the caller asks to pace by them.
  PresentPacing(bool offered, bool wanted) : offered_(offered), wanted_(wanted) {}

  void setWanted(bool wanted) { wanted_ = wanted; }
  // The presenter paces by the display, as far as its choice and the device allow.
  bool waitsForDisplay() const { return offered_ && wanted_; }
  // Waits are made now: not paused after timeouts, not stopped after an error.
  bool inUse() const { return waitsForDisplay() && !paused_ && !stopped_; }

  // The id the next presentation carries: 0 (none) while waits are not in use.
  std::uint64_t issueId();
  // The id of the picture before last, when it has been issued and not yet reported shown; else 0.
  std::uint64_t idToAwait() const;
  // Judges the display's answer to the wait for `id`.
  WaitVerdict settle(std::uint64_t id, VkResult result, bool countTimeouts);
  // A new swap chain starts the ids again and ends a pause; a stop lasts.
  void swapChainMade();

 private:
  WaitVerdict giveUp(bool forGood);

  // The picture waited for is the one before last.
  static constexpr std::uint64_t kLag = 2;

  bool offered_;
  bool wanted_;
  std::uint64_t lastIdIssued_ = 0;
  std::uint64_t lastIdShown_ = 0;
  std::uint32_t timeoutsInARow_ = 0;
  bool paused_ = false;
  bool stopped_ = false;
  bool toldGivenUp_ = false;
};

// The notice told once when present wait is given up, naming the display's answer.
std::string displayStoppedNotice(VkResult result);

// Four refresh intervals, kept between 20 and 100 ms; 100 ms for a rate that is not a finite positive number.
std::uint64_t displayWaitNanoseconds(double refreshHz);

}  // namespace lum::vulkan::detail
