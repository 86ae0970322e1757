// How a painting's eye swings with the balance, which camera it shows, and which bake it traces next.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "painting/CameraChoice.h"
#include "painting/EyeSwing.h"
#include "painting/PaintingParameters.h"
#include "painting/PaintingSettings.h"
#include "painting/StopStepping.h"

namespace lum::testing {
namespace {

// One sixtieth of a second, the time passed to each EyeSwing step; 600 steps are ten seconds and
// 1200 are twenty.
constexpr double kFrame = 1.0 / 60;

// Builds 256 samples of a sine advancing 0.1 radian a sample. Only the amplitude differs between
// calls, so two tones differ in level alone.
std::vector<float> tone(float amplitude) {
  std::vector<float> samples(256);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * std::sin(0.1f * static_cast<float>(i));
  return samples;
}

// Equal channels must leave the swing at 0 and balanceSpread at exactly 0.004 after ten seconds. A
// louder right channel must turn the eye between 4 and 5 degrees, and a louder left channel by the
// mirrored amount.
TEST(EyeSwing, TheEyeTurnsTowardTheLouderChannelAndNotForSilence) {
  const std::vector<float> loud = tone(0.5f), soft = tone(0.1f), silent(256, 0.0f);
  EyeSwing same;
  for (int i = 0; i < 600; ++i) same.step(loud, loud, kFrame);
  EXPECT_DOUBLE_EQ(same.swing, 0) << "identical channels do not turn the eye";
  EXPECT_DOUBLE_EQ(same.balanceSpread, 0.004) << "nor teach the balance a stray";

  EyeSwing right, left;
  // The comma steps both eyes in the same pass, so after twenty seconds each has seen the same
  // frames with its channels exchanged.
  for (int i = 0; i < 1200; ++i) right.step(soft, loud, kFrame), left.step(loud, soft, kFrame);
  EXPECT_GT(right.swing, 4.0);
  EXPECT_LE(right.swing, 5.0) << "5 degrees at most";
  EXPECT_NEAR(left.swing, -right.swing, 1e-9);

  // Nothing moves for silence, a frame of no time, or samples that are not finite.
  const EyeSwing before = right;
  // A single NaN at index 3 is enough to make the whole frame count as not finite.
  std::vector<float> broken = loud;
  broken[3] = std::numeric_limits<float>::quiet_NaN();
  // Each of these four calls is expected to leave the eye exactly as copied above, compared with
  // exact equality and not a tolerance.
  right.step(silent, silent, kFrame);
  right.step(soft, loud, 0.0);
  right.step(soft, broken, kFrame);
  right.step(soft, loud, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(right.swing, before.swing);
  EXPECT_EQ(right.balance, before.balance);
}

// Stops stand at -5, 0 and +5 degrees as indices 0, 1 and 2. For example, -2.4 lies in the lower
// span with blend (-2.4 + 5) / 5 = 0.52. A halfway turn shows the higher index: 2.5 shows 2 and
// -2.5 shows 1. NaN counts as 0, and 1e300 is held at 5.
TEST(EyeSwing, ATurnFallsBetweenTwoStopsAndShowsTheNearest) {
  struct Case {
    double degrees;
    int lower;
    float blend;
    int shown;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0, 1, 0, 1},     {-5, 0, 0, 0},   {5, 1, 1, 2},   {10, 1, 1, 2},  {-10, 0, 0, 0},  {2.5, 1, 0.5f, 2},
      {-2.5, 0, 0.5f, 1}, {-2.4, 0, 0.52f, 1}, {nan, 1, 0, 1}, {1e300, 1, 1, 2},
  };
  for (const Case& c : cases) {
    const SwingBetween between = swingBetween(c.degrees);
    EXPECT_EQ(between.lower, c.lower) << c.degrees;
    EXPECT_NEAR(between.blend, c.blend, 1e-6) << c.degrees;
    EXPECT_EQ(swingStopShown(c.degrees), c.shown) << c.degrees;
  }
}

// The expected values match turning the eye about a vertical axis through x = 1, z = 0, which are
// row 1's first and third entries. The radius is 4, the eye's z distance from that axis.
TEST(EyeSwing, TheFramesEyeLiesBetweenTheStopsTurnedEyes) {
  PaintingParameters middle;
  middle.rows[0] = {1, 1.5f, 4, 0.4f};
  middle.rows[1] = {1, 1.2f, 0, 0};
  // 0.017453292 converts degrees to radians (pi / 180).
  const float sine = std::sin(5.0f * 0.017453292f), cosine = std::cos(5.0f * 0.017453292f);
  // Seen from +z, a positive turn moves the eye toward +x; its height and lens stay.
  const PaintingParameters turned = swungBlock(middle, 5);
  EXPECT_NEAR(turned.rows[0][0], 1 + 4 * sine, 1e-5f);
  EXPECT_NEAR(turned.rows[0][2], 4 * cosine, 1e-5f);
  EXPECT_EQ(turned.rows[0][1], 1.5f);
  EXPECT_EQ(turned.rows[0][3], 0.4f);
  EXPECT_EQ(swungBlock(middle, 10).rows[0], turned.rows[0]) << "clamped to 5 degrees";
  EXPECT_NEAR(swungBlock(middle, -5).rows[0][0], 1 - 4 * sine, 1e-5f);
  // At 2.5 degrees x is expected at 1 + 2 sin 5°, halfway between the 0° eye (x = 1) and the 5°
  // eye (1 + 4 sin 5°). That is a linear blend of the two stops, not a rotation by 2.5 degrees.
  EXPECT_NEAR(swungBlock(middle, 2.5).rows[0][0], 1 + 2 * sine, 1e-5f) << "a blend of the two stops' eyes";
  EXPECT_EQ(swungBlock(middle, 0).rows, middle.rows);
}

// A fixed setting counts cameras from one and is clamped to the last: 1 gives camera 0, 3 gives 2,
// and 9 gives 2 of 3. cameraSetting reads null as 0, and "0", "-4" or "x" as 1. swingDegrees reads
// "inf" and null as 0.
TEST(CameraChoice, ACameraSettingIsKeptAndCountsFromOneAndTheSwingShownAloneByItsLetter) {
  struct Case {
    std::int32_t fixed, camera;
  };
  for (const Case c : {Case{1, 0}, Case{3, 2}, Case{9, 2}}) {
    CameraChoice choice;
    choice.count = 3;
    // With every camera ready and no beats, only the fixed setting can decide the camera.
    choice.step(c.fixed, 0, 0, [](int) { return true; });
    EXPECT_EQ(choice.camera, c.camera) << c.fixed;
  }
  struct Text {
    const char* text;
    std::int32_t value;
  };
  for (const Text t : {Text{nullptr, 0}, Text{"2", 2}, Text{"0", 1}, Text{"-4", 1}, Text{"x", 1}}) {
    EXPECT_EQ(cameraSetting(t.text), t.value) << (t.text != nullptr ? t.text : "unset");
  }
  EXPECT_DOUBLE_EQ(swingDegrees("-2.5"), -2.5);
  EXPECT_DOUBLE_EQ(swingDegrees("inf"), 0);
  EXPECT_DOUBLE_EQ(swingDegrees(nullptr), 0);
  for (const Text t : {Text{nullptr, 0}, Text{"all", 1}, Text{"b", 2}, Text{"kept", 4}, Text{"swing", 3},
                       Text{"", 3}}) {
    EXPECT_EQ(swingOnlyMode(t.text), t.value) << (t.text != nullptr ? t.text : "unset");
  }
}

// Beats heard a frame at a time, a quarter of a beat each unless said: 16 frames a bar.
struct Listening {
  // `ready` lists the camera indices the callback reports as ready, and `beats` is the running
  // beat count handed to each step.
  CameraChoice choice;
  std::set<int> ready{0, 1};
  double beats = 0;
  void play(int frames, double step = 0.25, std::int32_t section = 0) {
    for (int i = 0; i < frames; ++i) {
      beats += step;
      choice.step(0, beats, section, [this](int camera) { return ready.count(camera) > 0; });
    }
  }
};

// Four beats make a bar, so 16 bars are 64 beats, or 256 quarter-beat frames. The first frame only
// sets the starting point, so the switch comes on frame 257.
TEST(CameraChoice, TheMusicSwitchesToAReadyCameraAfterItsBars) {
  Listening plain;
  plain.choice.count = 2;
  plain.play(16 * 16);
  EXPECT_EQ(plain.choice.camera, 0) << "not yet 16 bars: the first frame only sets where the beats stand";
  plain.play(1);
  EXPECT_EQ(plain.choice.camera, 1) << "16 bars";

  Listening section;
  section.choice.count = 2;
  // This first frame carries section 1 and the following frames section 0, so the section changes
  // and the shorter 8-bar wait applies.
  section.play(1, 0.25, 1);
  section.play(16 * 8 - 1);
  EXPECT_EQ(section.choice.camera, 0);
  section.play(1);
  EXPECT_EQ(section.choice.camera, 1) << "8 bars after a change of section";

  Listening waiting;
  waiting.choice.count = 2;
  // Only camera 0 is ready, so twenty bars pass without a switch. Once camera 1 is ready, the
  // switch is expected within the next 16 frames.
  waiting.ready = {0};
  waiting.play(16 * 20);
  EXPECT_EQ(waiting.choice.camera, 0) << "the next camera's groups are not ready";
  waiting.ready = {0, 1};
  waiting.play(16);
  EXPECT_EQ(waiting.choice.camera, 1) << "switched at the next bar once they are";

  // A jump of 4 beats or more, or a step back, is a new track or a seek: it adds nothing.
  Listening jumps;
  jumps.choice.count = 2;
  // Steps of 4 beats, and then steps backwards, must add nothing to beatTotal, so the camera never
  // leaves 0.
  jumps.play(200, 4.0);
  jumps.play(200, -0.5);
  EXPECT_EQ(jumps.choice.beatTotal, 0);
  EXPECT_EQ(jumps.choice.camera, 0);
}

// Bakes are numbered as groups per stop times stops: 3 × 1 = 3 for plain, and 2 × 3 = 6 for the
// others. Stop s owns bakes 2s and 2s + 1 when a stop has two groups.
TEST(StopStepping, EachKindOfPaintingTracesItsBakesInItsOrder) {
  const auto none = [](int) { return false; };
  StopStepping plain{3, 1, false, false};
  std::vector<int> order;
  // Each result is fed back as the current bake, so plain stepping wraps 1, 2, 0, 1.
  for (int b = 0, i = 0; i < 4; ++i) order.push_back(b = plain.next(b, 0, false, none));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));

  // Cameras: the one shown first, then the others, passing over the settled; all settled goes round.
  StopStepping cameras{2, 3, false, true};
  const std::set<int> settled{2, 3};
  const auto isSettled = [&settled](int b) { return settled.count(b) > 0; };
  // Camera 1 owns bakes 2 and 3, both settled, so the next bake is camera 2's first group, bake 4.
  EXPECT_EQ(cameras.next(2, 1, false, isSettled), 4) << "camera 1 shown but settled: camera 2's first group";
  EXPECT_EQ(cameras.next(0, 0, false, isSettled), 1);
  EXPECT_EQ(cameras.next(1, 0, false, isSettled), 0) << "round the shown camera's groups";
  EXPECT_EQ(cameras.next(1, 1, false, isSettled), 4);
  EXPECT_EQ(cameras.next(5, 2, false, [](int) { return true; }), 0) << "every bake settled";

  // A swing: the two stops around the turn, and every fourth step a group of the far stop.
  StopStepping swing{2, 3, true, false};
  order.clear();
  for (int i = 0; i < 8; ++i) order.push_back(swing.next(0, 1, false, none));
  // Turned toward stop 1, stops 1 and 2 (bakes 2 to 5) are near and stop 0 is far. Every fourth
  // step takes a far group: 1 on the fourth step and 0 on the eighth. The object keeps its own
  // cursor, since the arguments never change.
  EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 1, 2, 3, 4, 0}));
  order.clear();
  // The near cursor carries on from the earlier calls, which is why this run starts at 3 rather
  // than 0.
  for (int i = 0; i < 4; ++i) order.push_back(swing.next(0, 0, true, none));
  EXPECT_EQ(order, (std::vector<int>{3, 0, 1, 5})) << "turned below 0: stops 0 and 1 near, 2 far";
}

}  // namespace
}  // namespace lum::testing
