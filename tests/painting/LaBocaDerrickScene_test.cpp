// The derrick on the quay: its ten phases stepped by the beats, the steps it refuses while the load swings or
// the cart is away, its load counter and kinds, and what moves without a beat.
#include "painting/scenes/LaBocaDerrickScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"

namespace lum {
namespace {

// One frame at sixty frames a second, the step that every loop in this file advances by.
constexpr float kFrame = 1.0f / 60.0f;

// A 20-by-6 block 1.2 high stands as thing 0, and the derrick stands as thing 1 on its top at y
// 1.2.
Framing quay() {
  Framing framing;
  framing.eye = {0, 6, 18}, framing.look = {-3, 2, 0}, framing.focalLength = 24;
  FramingThing& block = framing.things[0];
  block.present = 1, block.width = 20, block.depth = 6, block.height = 1.2f;
  FramingThing& derrick = framing.things[1];
  derrick.present = 1, derrick.y = 1.2f, derrick.width = 1.5f, derrick.depth = 1.5f, derrick.height = 6;
  return framing;
}

// This is the derrick's twenty-float row, run frame by frame. When the beats are on, the beat
// clock advances two per second.
struct Derrick {
  std::array<float, 20> v{};
  Framing framing = quay();
  double beat = 0;
  std::vector<int> phases;
  void run(float seconds, bool beats = true, float level = 0.5f) {
    for (float t = 0; t < seconds - 1e-6f; t += kFrame) {
      if (beats) beat += 2.0 * kFrame;
      // Every frame passes the same 96 levels. The phase is v[0] rounded to the nearest whole
      // number, and it is recorded only when it changes, so phases lists each phase once per
      // visit.
      laBocaDerrickFullLive(v.data(), 20, {}, 1, std::vector<float>(96, level), beat, beats, false, kFrame, framing);
      const int phase = static_cast<int>(v[0] + 0.5f);
      if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    }
  }
};

TEST(LaBocaDerrickScene, ItWorksThroughItsPhasesInOrderOnTheBeats) {
  Derrick derrick;
  derrick.run(60.0f);
  // At least twelve visits means that one full round of ten phases was passed. Each next phase is
  // the last plus one, modulo ten, so no phase is skipped or repeated.
  ASSERT_GE(derrick.phases.size(), 12u) << "a full round and more in a minute of beats";
  for (std::size_t i = 1; i < derrick.phases.size(); ++i) {
    EXPECT_EQ(derrick.phases[i], (derrick.phases[i - 1] + 1) % 10) << "step " << i;
  }
  EXPECT_GE(derrick.v[6], 1.0f) << "a load was counted";
  for (float value : derrick.v) EXPECT_TRUE(std::isfinite(value));
  EXPECT_LE(std::abs(derrick.v[18]), 0.05f);
  EXPECT_LE(derrick.v[2], 14.0f);
}

TEST(LaBocaDerrickScene, RefusedStepsWaitForTheHookAndTheCart) {
  struct Case {
    const char* what;
    int phase;
    float across, cart;
    bool steps;
  };
  const Case cases[] = {
      {"into phase 1 while the hook still swings", 0, 0.3f, 0, false},
      {"into phase 1 with the hook still", 0, 0.05f, 0, true},
      {"into phase 5 with a kind 1 load swung 0.1 across", 4, 0.1f, 0, false},
      {"into phase 5 with the cart away", 4, 0.0f, 1, false},
      {"into phase 5 with the load resting and the cart home", 4, 0.02f, 0, true},
  };
  for (const Case& c : cases) {
    std::array<float, 20> v{};
    // The row is set just short of a step: progress v[1] is 0.95, the load kind v[4] is 1, the
    // cart v[3] and the swing v[10] come from the case, and a tip is set in v[14].
    v[0] = static_cast<float>(c.phase), v[1] = 0.95f, v[4] = 1, v[3] = c.cart, v[10] = c.across;
    v[7] = 0.9f, v[9] = 0.5f, v[8] = 1.0f;
    v[14] = 0.001f;  // a tip already set
    // A zero time step with a beat clock of 5.02 means that only the beat can move the phase, so
    // any step comes from the beat alone and not from elapsed time.
    laBocaDerrickFullLive(v.data(), 20, {}, 1, std::vector<float>(96, 0.5f), 5.02, true, false, 0.0f, quay());
    EXPECT_EQ(static_cast<int>(v[0]), c.steps ? c.phase + 1 : c.phase) << c.what;
    if (!c.steps) {
      EXPECT_GE(v[1], 0.9f) << c.what << ": the progress waits";
    }
  }
}

// The tenth phase wraps to the first, and the counter at 999999 wraps to 0.
TEST(LaBocaDerrickScene, TheLoadCounterWrapsAndTheKindsRepeat) {
  std::array<float, 20> v{};
  v[0] = 9, v[1] = 0.95f, v[6] = 999999.0f, v[7] = 0.9f, v[9] = 0.5f, v[8] = 1.0f, v[14] = 0.001f;
  laBocaDerrickFullLive(v.data(), 20, {}, 1, std::vector<float>(96, 0.5f), 5.02, true, false, 0.0f, quay());
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[6], 0.0f) << "the counter wraps at 999999";
  // The new kind is the kind of the counter before it wrapped, so a row cannot land on a kind that
  // was not worked out from the previous count.
  EXPECT_EQ(v[4], static_cast<float>(laBocaLoadKind(999999.0f)));
  int seen[3] = {};
  // Three hundred counters each give a kind from 0 to 2, the same kind every time, and each kind
  // more than fifty times.
  for (int n = 0; n < 300; ++n) {
    const int kind = laBocaLoadKind(static_cast<float>(n));
    ASSERT_GE(kind, 0);
    ASSERT_LE(kind, 2);
    ++seen[kind];
    EXPECT_EQ(kind, laBocaLoadKind(static_cast<float>(n))) << "a function of the counter alone";
  }
  for (int count : seen) EXPECT_GT(count, 50);
}

TEST(LaBocaDerrickScene, WithoutBeatsItHoldsItsPhaseButKeepsSwinging) {
  std::array<float, 20> v{};
  v[10] = 0.3f;
  // Six hundred frames are ten seconds without beats, in which the swing set in v[10] must still
  // decay.
  for (int f = 0; f < 600; ++f) laBocaDerrickLive(v.data(), 20, std::vector<float>(96, 0.5f), kFrame, quay());
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_LT(std::abs(v[10]), 0.3f) << "the pendulum settles";
  std::array<float, 20> broken{};
  // A NaN in v[3] with the phase at 4 sends the phase back to 0, even when the levels are empty.
  broken[3] = NAN, broken[0] = 4;
  laBocaDerrickLive(broken.data(), 20, {}, kFrame, quay());
  EXPECT_EQ(broken[0], 0.0f) << "a value that is not finite resets the row";
  EXPECT_EQ(laBocaDerrickReach(quay(), 1.6f, 0.0f).ok, 1);
  Framing none = quay();
  // Without thing 1 there is no derrick, and its reach box is not ok.
  none.things[1].present = 0;
  EXPECT_EQ(laBocaDerrickReach(none, 1.6f, 0.0f).ok, 0);
}

// The shipped derrick stands on the quay's top, and its reach over the water is in the picture.
TEST(LaBocaDerrickScene, TheShippedDerrickStandsOnTheQuay) {
  const Framing framing = testing::shippedFraming("laboca");
  const ThingPlace quay = thingPlace(framing, 0), derrick = thingPlace(framing, 1);
  ASSERT_EQ(quay.shown, 1);
  ASSERT_EQ(derrick.shown, 1);
  // The derrick's foot sits at the quay's top within 0.01, and its x lies inside the quay's
  // half-width.
  EXPECT_NEAR(derrick.y, quay.y + framing.things[0].height, 0.01f);
  EXPECT_LT(std::abs(derrick.x - quay.x), 0.5f * framing.things[0].width);
  EXPECT_EQ(laBocaDerrickReach(framing, 1.6f, 0.0f).ok, 1);
}

}  // namespace
}  // namespace lum
