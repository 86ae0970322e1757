// The hamsters' hearing without a device: LUM_HAMSTER_DASH starts a dash only when set for the first frame,
// LUM_HAMSTER_SNIFF holds the wanderer at the bottle every frame it is set, a paused frame changes nothing and a
// long frame is stepped as a tenth of a second.
#include <gtest/gtest.h>

#include <vector>

#include "hearing/Hearing.h"
#include "places/vol4/HamsterEffect.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

class HamsterHearingTest : public ::testing::Test {
 protected:
  Hearing frame(double beats, double dt = 0.05) {
    Hearing hearing;
    hearing.wave = wave_;
    hearing.dt = dt;
    hearing.rate = 2;
    hearing.beats = beats;
    hearing.section = 3;
    return hearing;
  }

  std::vector<float> wave_ = std::vector<float>(256, 0.1f);
  testing::ScopedEnvironment environment_;
};

TEST_F(HamsterHearingTest, ADashAskedForStartsOnTheFirstFrameOnly) {
  struct Case {
    const char* value;
    bool setFirst;
    bool dashes;
  };
  for (const Case& c : {Case{"1", true, true}, Case{"1", false, false}, Case{"2", true, false}, Case{"", true, false}}) {
    SCOPED_TRACE(std::string(c.value) + (c.setFirst ? " from the start" : " set later"));
    environment_.set("LUM_HAMSTER_DASH", c.setFirst ? std::optional<std::string>(c.value) : std::nullopt);
    HamsterEffect place;
    place.hear(frame(5.0));
    environment_.set("LUM_HAMSTER_DASH", c.value);
    place.hear(frame(5.1));
    EXPECT_EQ(place.cage().inDash(5.1), c.dashes);
    if (c.dashes) {
      EXPECT_EQ(place.cage().dashStart, 5.0);
      EXPECT_EQ(place.cage().lastSection, 3);
    }
  }
}

TEST_F(HamsterHearingTest, SniffHoldsTheWandererAtTheBottle) {
  environment_.set("LUM_HAMSTER_SNIFF", "1");
  HamsterEffect place;
  for (int i = 0; i < 400; ++i) place.hear(frame(i * 0.1));
  EXPECT_EQ(place.cage().wanderer.targetSpot, 1);
  EXPECT_TRUE(place.cage().wanderer.atSpot(1)) << "it walked there and stays";
  EXPECT_GT(place.cage().wanderer.rearing, 0.9f);
}

TEST_F(HamsterHearingTest, APausedFrameChangesNothingAndALongOneCountsATenth) {
  HamsterEffect place;
  Hearing paused = frame(1.0, 0.5);
  paused.paused = true;
  paused.kick = true;
  place.hear(paused);
  EXPECT_EQ(place.cage().lastBeats, 0.0);
  EXPECT_EQ(place.cage().loudShort, 0.0);
  place.hear(frame(1.0, 0.5));
  EXPECT_NEAR(place.cage().loudShort, 0.3 * 0.1 / 1.5, 1e-6) << "three times the root mean square of 0.1, for 0.1 s";
}

}  // namespace
}  // namespace lum
