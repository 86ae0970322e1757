// The presenter's decisions that need no screen: the size asked of the frame callback, and pacing by the
// display's report of shown pictures, driven here by scripted answers of present wait (the software device
// offers none).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/vulkan/PresentWait.h"
#include "render/vulkan/Presenter.h"
#include "render/vulkan/PresenterImpl.h"

namespace lum::vulkan::detail {
namespace {

// largestChunk gives the size of the rect with the largest width times height. On a tie the first
// wins, and an empty list gives zero by zero.
TEST(LargestChunk, TheLargestAreaFirstOfEqualsNoneForEmpty) {
  struct Case {
    std::vector<PixelRect> rects;
    PixelSize largest;
  };
  // In the third case, 100 by 50 and 50 by 100 both give 5000 and beat the 4900 of 70 by 70, so
  // the first is kept. In the fourth both areas are zero. In the last, 65536 squared is 2 to the
  // 32nd, which would wrap to zero in 32 bits.
  const std::vector<Case> cases{
      {{}, {0, 0}},
      {{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}}, {2560, 1440}},
      {{{0, 0, 100, 50}, {0, 0, 50, 100}, {0, 0, 70, 70}}, {100, 50}},
      {{{0, 0, 0, 500}, {0, 0, 300, 0}}, {0, 500}},
      // Products beyond 32 bits are compared whole.
      {{{0, 0, 70000, 70000}, {0, 0, 65536, 65536}}, {70000, 70000}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(largestChunk(cases[i].rects), cases[i].largest);
  }
}

// Suboptimal still counts as shown but also marks the swap chain out of date. Errors other than
// out-of-date and exclusive-mode loss count as lost.
TEST(PresentOutcome, OnlyAPresentationTheDisplayTookCountsAsShown) {
  struct Case {
    VkResult result;
    PresentStatus status;
    bool outOfDate;
    bool lost;
  };
  const std::vector<Case> cases{
      {VK_SUCCESS, PresentStatus::shown, false, false},
      {VK_SUBOPTIMAL_KHR, PresentStatus::shown, true, false},
      {VK_ERROR_OUT_OF_DATE_KHR, PresentStatus::notShown, true, false},
      {VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, PresentStatus::notShown, true, false},
      {VK_ERROR_SURFACE_LOST_KHR, PresentStatus::lost, false, true},
      {VK_ERROR_DEVICE_LOST, PresentStatus::lost, false, true},
      {VK_ERROR_OUT_OF_HOST_MEMORY, PresentStatus::lost, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    const PresentOutcome outcome = presentOutcome(c.result);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.outOfDate, c.outOfDate);
    EXPECT_EQ(outcome.lost, c.lost);
  }
}

// The timeout is four display intervals kept between 20 and 100 ms. 60 Hz gives 4/60 s, 66,666,667
// ns after rounding; 240 Hz gives 16.7 ms, raised to 20; 30 Hz gives 133 ms, cut to 100. A rate
// that is zero, negative, infinite or not a number gives 100 ms.
TEST(DisplayWaitTimeout, FourIntervalsKeptBetweenTwentyAndHundredMs) {
  struct Case {
    double hz;
    std::uint64_t ns;
  };
  const std::vector<Case> cases{
      {60.0, 66'666'667},
      {144.0, 27'777'778},
      {240.0, 20'000'000},
      {30.0, 100'000'000},
      {0.0, 100'000'000},
      {-60.0, 100'000'000},
      {std::numeric_limits<double>::infinity(), 100'000'000},
      {std::nan(""), 100'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(displayWaitNanoseconds(c.hz), c.ns) << c.hz;
}

TEST(PresentPacing, IdsOnlyWhileOfferedAndWanted) {
  // With the first flag false, issueId gives 0, which means the presentation carries no id.
  PresentPacing notOffered(false, true);
  EXPECT_FALSE(notOffered.inUse());
  EXPECT_EQ(notOffered.issueId(), 0u);

  PresentPacing pacing(true, true);
  EXPECT_EQ(pacing.issueId(), 1u);
  // Not wanted stops ids without resetting the count: the next id after wanting again is 2, not 1.
  pacing.setWanted(false);
  EXPECT_FALSE(pacing.inUse());
  EXPECT_EQ(pacing.issueId(), 0u);
  pacing.setWanted(true);
  EXPECT_EQ(pacing.issueId(), 2u);
}

// idToAwait is the id before the last one issued, or 0 when there is none or it was already
// reported shown.
TEST(PresentPacing, WaitsForThePictureBeforeLast) {
  PresentPacing pacing(true, true);
  EXPECT_EQ(pacing.idToAwait(), 0u) << "nothing before the first presentation";
  pacing.issueId();
  EXPECT_EQ(pacing.idToAwait(), 0u) << "no picture before last after the first presentation";
  pacing.issueId();
  EXPECT_EQ(pacing.idToAwait(), 1u);
  EXPECT_TRUE(pacing.settle(1, VK_SUCCESS, true).shown);
  EXPECT_EQ(pacing.idToAwait(), 0u) << "a picture reported shown is not awaited again";
  pacing.issueId();
  EXPECT_EQ(pacing.idToAwait(), 2u);
}

TEST(PresentPacing, AnswersOfTheDisplay) {
  struct Case {
    VkResult result;
    bool shown;
    bool outOfDate;
    bool gaveUp;
  };
  const std::vector<Case> cases{
      {VK_SUCCESS, true, false, false},
      {VK_SUBOPTIMAL_KHR, true, false, false},
      {VK_ERROR_OUT_OF_DATE_KHR, false, true, false},
      {VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT, false, true, false},
      {VK_TIMEOUT, false, false, false},
      {VK_ERROR_SURFACE_LOST_KHR, false, false, true},
      {VK_ERROR_DEVICE_LOST, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    PresentPacing pacing(true, true);
    pacing.issueId();
    pacing.issueId();
    // With ids 1 and 2 issued, id 1 is the one awaited. After any answer it is not awaited again,
    // and only the errors stop the pacing.
    const WaitVerdict verdict = pacing.settle(1, c.result, true);
    EXPECT_EQ(verdict.shown, c.shown);
    EXPECT_EQ(verdict.outOfDate, c.outOfDate);
    EXPECT_EQ(verdict.gaveUp, c.gaveUp);
    EXPECT_EQ(pacing.inUse(), !c.gaveUp);
    EXPECT_EQ(pacing.idToAwait(), 0u) << "an answered id is never awaited again";
  }
}

TEST(PresentPacing, ThreeCountedTimeoutsPauseUntilTheNextSwapChain) {
  PresentPacing pacing(true, true);
  std::uint64_t id = 0;
  // Each round issues two ids and settles the earlier one, as a frame does when it waits for the
  // picture before last.
  const auto timeOut = [&](bool counted) {
    pacing.issueId();
    id = pacing.issueId() - 1;
    return pacing.settle(id, VK_TIMEOUT, counted);
  };
  EXPECT_FALSE(timeOut(true).gaveUp);
  // A timeout with counted false leaves the run at one, so it is the third counted timeout that
  // gives up, not the third in all.
  EXPECT_FALSE(timeOut(false).gaveUp) << "a timeout while the loop falls behind does not count";
  EXPECT_FALSE(timeOut(true).gaveUp);
  const WaitVerdict third = timeOut(true);
  EXPECT_TRUE(third.gaveUp);
  EXPECT_TRUE(third.firstGiveUp);
  EXPECT_FALSE(pacing.inUse());
  EXPECT_EQ(pacing.issueId(), 0u) << "paused: presentations carry no id";

  // A new swap chain lifts a pause caused by timeouts and restarts ids at 1.
  pacing.swapChainMade();
  EXPECT_TRUE(pacing.inUse());
  EXPECT_EQ(pacing.issueId(), 1u) << "ids start again with the swap chain";
}

TEST(PresentPacing, ASuccessBreaksTheRunOfTimeouts) {
  PresentPacing pacing(true, true);
  for (int i = 0; i < 8; ++i) pacing.issueId();
  EXPECT_FALSE(pacing.settle(1, VK_TIMEOUT, true).gaveUp);
  EXPECT_FALSE(pacing.settle(2, VK_TIMEOUT, true).gaveUp);
  // The success resets the run: the timeouts for ids 4 and 5 bring it to two, and id 6 makes
  // three.
  EXPECT_TRUE(pacing.settle(3, VK_SUCCESS, true).shown);
  EXPECT_FALSE(pacing.settle(4, VK_TIMEOUT, true).gaveUp);
  EXPECT_FALSE(pacing.settle(5, VK_TIMEOUT, true).gaveUp);
  EXPECT_TRUE(pacing.settle(6, VK_TIMEOUT, true).gaveUp);
}

TEST(PresentPacing, AnErrorStopsForGoodAndIsToldOnce) {
  PresentPacing pacing(true, true);
  pacing.issueId();
  pacing.issueId();
  pacing.issueId();
  EXPECT_EQ(pacing.settle(1, VK_TIMEOUT, true).gaveUp, false);
  // An error gives up at once, with no run of timeouts needed.
  const WaitVerdict stop = pacing.settle(2, VK_ERROR_SURFACE_LOST_KHR, true);
  EXPECT_TRUE(stop.gaveUp);
  EXPECT_TRUE(stop.firstGiveUp);
  // Unlike a pause from timeouts, a stop from an error is not lifted by swapChainMade.
  pacing.swapChainMade();
  EXPECT_FALSE(pacing.inUse()) << "a stop outlives the swap chain";
  EXPECT_EQ(pacing.issueId(), 0u);
}

TEST(PresentPacing, TheNoticeNamesTheDisplaysAnswer) {
  EXPECT_EQ(displayStoppedNotice(VK_TIMEOUT),
            "The display stopped saying when it has shown a picture (VK_TIMEOUT), so each frame now waits on a screen "
            "image, as before; nothing is needed of you.");
  EXPECT_NE(displayStoppedNotice(VK_ERROR_SURFACE_LOST_KHR).find("(VK_ERROR_SURFACE_LOST_KHR)"), std::string::npos);
}

TEST(PresentPacing, TheGivingUpNoticeComesOncePerPresenter) {
  PresentPacing pacing(true, true);
  // Round 0 gives up and reports it as the first time. After swapChainMade, round 1 gives up again
  // with firstGiveUp false, so the notice comes once per presenter.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Four ids are issued so that ids 1 to 3 can be settled.
    for (int i = 0; i < 4; ++i) pacing.issueId();
    pacing.settle(1, VK_TIMEOUT, true);
    pacing.settle(2, VK_TIMEOUT, true);
    const WaitVerdict third = pacing.settle(3, VK_TIMEOUT, true);
    EXPECT_TRUE(third.gaveUp);
    EXPECT_EQ(third.firstGiveUp, round == 0);
    pacing.swapChainMade();
  }
}

}  // namespace
}  // namespace lum::vulkan::detail
