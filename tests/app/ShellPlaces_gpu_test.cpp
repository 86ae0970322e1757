// The shell's openings on the software graphics: a place opened on the opening thread and handed over, its
// pipelines counted toward the caption's percentage, and an opening that fails telling how far it got.
#include "app/ShellPlaces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "effect/EffectRegistry.h"
#include "places/vol1/Volume1Makers.h"
#include "render/DeviceFixture.h"

namespace lum::win {
namespace {

constexpr const char* kPlaceWithoutCode = "spark";

class ShellPlacesTest : public testing::DeviceTest {
 protected:
  // Only volume 1's places have their code here, so a place of another volume stands for one without code.
  static void SetUpTestSuite() { providePlaceMakers(volume1Makers()); }

  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    OpeningSupplies supplies;
    supplies.device = device_;
    supplies.pipelinesPerPlace = &pipelinesPerPlace_;
    supplies.keptPlaces = &keptPlaces_;
    supplies.pictureArea = [] { return PixelSize{64, 48}; };
    places_ = std::make_unique<ShellPlaces>(std::move(supplies));
  }

  void TearDown() override {
    places_.reset();
    DeviceTest::TearDown();
  }

  const EffectEntry* row(const char* slug) {
    const EffectEntry* entry = nullptr;
    EXPECT_TRUE(findEffect(slug, entry)) << slug;
    return entry;
  }

  // Waits for the running opening to say it is done.
  bool waitUntilDone() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!places_->openingDone()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::map<std::string, std::int32_t> pipelinesPerPlace_{{"threadwell", 2}};
  std::set<std::string, std::less<>> keptPlaces_{"braid"};
  std::unique_ptr<ShellPlaces> places_;
};

TEST_F(ShellPlacesTest, APlaceOpensOnTheOpeningThreadAndIsHandedOverAtThePictureSize) {
  places_->startOpening(OpeningOrder{row("threadwell")});
  EXPECT_GE(places_->openingPercent(), 0) << "the pipelines list knows the place";
  ASSERT_TRUE(waitUntilDone());
  EXPECT_EQ(places_->openingPercent(), 99) << "its pipelines were counted in the opening's own account";
  const OpeningEnd end = places_->endOpening();
  ASSERT_TRUE(end.opened) << end.why;
  EXPECT_GT(end.seconds, 0);
  EXPECT_FALSE(end.memoryRanOut);
  EXPECT_FALSE(end.deviceLost);
  EXPECT_EQ(places_->live(), nullptr) << "an opened place waits until it is kept";
  places_->keepOpened();
  ASSERT_NE(places_->live(), nullptr);
  EXPECT_STREQ(effectSlug(&places_->live()->entry()), "threadwell");
  EXPECT_EQ(places_->live()->size(), (PixelSize{64, 48}));
  EXPECT_NE(places_->livePicture(), nullptr);
}

// A place has something kept when an earlier run kept its pipelines, or once it opened in this run; an
// opening that failed keeps nothing.
TEST_F(ShellPlacesTest, APlaceIsKeptFromAnEarlierRunOrOnceItOpened) {
  EXPECT_TRUE(places_->placeKept(row("braid")));
  EXPECT_FALSE(places_->placeKept(row("threadwell")));
  places_->startOpening(OpeningOrder{row("threadwell")});
  ASSERT_TRUE(waitUntilDone());
  ASSERT_TRUE(places_->endOpening().opened);
  places_->dropOpened();
  EXPECT_TRUE(places_->placeKept(row("threadwell"))) << "its pipelines were made, though it was not shown";
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  ASSERT_TRUE(waitUntilDone());
  ASSERT_FALSE(places_->endOpening().opened);
  EXPECT_FALSE(places_->placeKept(row(kPlaceWithoutCode)));
}

TEST_F(ShellPlacesTest, AnOpeningForAPlaceWithoutCodeFailsAtTheRow) {
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  EXPECT_EQ(places_->openingPercent(), -1) << "the pipelines list does not know the place";
  ASSERT_TRUE(waitUntilDone());
  const OpeningEnd end = places_->endOpening();
  EXPECT_FALSE(end.opened);
  EXPECT_EQ(end.step, OpenStep::row);
  EXPECT_EQ(end.why, "the table's row has no effect");
  places_->keepOpened();
  EXPECT_EQ(places_->live(), nullptr);
}

TEST_F(ShellPlacesTest, AnOpeningStillRunningAtTheEndIsWaitedFor) {
  EXPECT_FALSE(places_->openingRuns());
  places_->startOpening(OpeningOrder{row("threadwell")});
  EXPECT_TRUE(places_->openingRuns()) << "the shell hides its window before it waits";
  places_->endOpeningNow();
  EXPECT_FALSE(places_->openingRuns());
  EXPECT_FALSE(places_->openingDone());
  EXPECT_EQ(places_->live(), nullptr);
}

TEST_F(ShellPlacesTest, AnOpeningThatHasEndedNoLongerRunsBeforeItIsCollected) {
  places_->startOpening(OpeningOrder{row(kPlaceWithoutCode)});
  ASSERT_TRUE(waitUntilDone());
  EXPECT_FALSE(places_->openingRuns());
  places_->endOpening();
}

}  // namespace
}  // namespace lum::win
