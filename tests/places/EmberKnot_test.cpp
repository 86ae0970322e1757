// Fireknot's model on the processor: the clock start from the environment, the strokes' schedule and its cap of
// eight a frame, the melt from one shape to the next over eight beats, onset density and chaos, the melody's
// bend, and a pause that holds everything.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Heard.h"
#include "places/vol3/EmberKnot.h"

namespace lum {
namespace {

constexpr std::array<double, 5> kStill = {0, 0, 0, 0, 0};

// A frame of a 640 by 360 picture with the given time step, beat position and section.
Hearing frameOf(double dt, double beats = 0, std::int32_t section = 0) {
  Hearing hearing;
  hearing.dt = dt;
  hearing.beats = beats;
  hearing.section = section;
  hearing.width = 640;
  hearing.height = 360;
  return hearing;
}

TEST(EmberKnot, AClockStartIsTakenOnlyAsAFiniteNumberWithinAMillionSeconds) {
  struct Case {
    const char* text;
    std::optional<double> start;
  };
  // A start is accepted only if the whole text is a finite number no bigger than a million in
  // size. 1e6 passes; 1000001, units, words, empty text and infinities fail.
  const std::vector<Case> cases{{"30", 30.0},     {"-12.5", -12.5}, {"1e6", 1e6},      {"inf", {}},
                                {"-inf", {}},     {"nan", {}},      {"1e300", {}},     {"1000001", {}},
                                {"30 s", {}},     {"", {}},         {"thirty", {}}};
  for (const Case& c : cases) EXPECT_EQ(emberClockStart(c.text), c.start) << "'" << c.text << "'";
}

TEST(EmberKnot, StrokesComeThirtyASecondAndAtMostEightAFrame) {
  struct Case {
    const char* name;
    double start;
    double dt;
    int strokes;  // after one frame
  };
  // Strokes fall every 1/30 s, starting at once. A tenth of a second covers 0, 1/30, 2/30 and
  // 3/30, which is four strokes. A quarter covers eight, the last at 7/30. A five-second stall is
  // cut to a quarter.
  const std::vector<Case> cases{
      {"the first stroke is due at once", 30, 0.0, 1},
      {"a sixtieth of a second", 30, 1 / 60.0, 1},
      {"a tenth of a second records the four strokes due", 30, 0.1, 4},
      {"a quarter second would be due eight, and eight it records", 30, 0.25, 8},
      {"a stall is cut to a quarter of a second", 30, 5.0, 8},
      {"a clock a million seconds on keeps its schedule", 1e6, 0.25, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmberKnot knot(kStill);
    knot.startClockAt(c.start);
    knot.hear(frameOf(c.dt));
    EXPECT_EQ(knot.strokeCount(), c.strokes);
    EXPECT_GT(knot.nextStroke(), knot.clock()) << "no stroke left due";
    // After any frame, the next stroke lies no more than one stroke period ahead.
    EXPECT_LE(knot.nextStroke() - knot.clock(), EmberKnot::kStrokeSeconds + 1e-9);
  }
}

TEST(EmberKnot, AStrokeLaterThanEightBehindIsLetGoRatherThanRecorded) {
  EmberKnot knot(kStill);
  knot.startClockAt(100);
  knot.hear(frameOf(0.25));
  const double next = knot.nextStroke();
  knot.hear(frameOf(0.0));
  EXPECT_EQ(knot.nextStroke(), next) << "a still frame records nothing more";
  for (int frame = 0; frame < 200; ++frame) knot.hear(frameOf(0.25));
  EXPECT_EQ(knot.strokeCount(), EmberKnot::kStrokes);
  // The uniform keeps the last stroke's time modulo 4096 s; adding back whole 4096-second spans
  // must give the stroke one period before the next.
  EXPECT_NEAR(knot.uniforms().lastStroke + 4096.0 * std::floor(knot.clock() / 4096.0), knot.nextStroke() - 1 / 30.0,
              1e-3);
}

TEST(EmberKnot, TwoSectionsEightBeatsApartMeltThroughTwoShapesAndAThirdDuringAMeltIsIgnored) {
  EmberKnot knot(kStill);
  EXPECT_EQ(knot.shape(), 0);
  // Section 1 at beat 0 starts a melt lasting eight beats.
  knot.hear(frameOf(1 / 30.0, 0.0, 1));
  EXPECT_TRUE(knot.melting());
  knot.hear(frameOf(1 / 30.0, 4.0, 2));  // ignored: a melt is running
  EXPECT_NEAR(knot.uniforms().strokes[0][0], 0.999f * 0.5f, 1e-5f) << "halfway, smoothed";
  knot.hear(frameOf(1 / 30.0, 8.0));
  EXPECT_EQ(knot.shape(), 1);
  EXPECT_FALSE(knot.melting());
  // Section 3 at beat 8 starts the next melt, which is finished by 16.5.
  knot.hear(frameOf(1 / 30.0, 8.0, 3));
  knot.hear(frameOf(1 / 30.0, 16.5));
  EXPECT_EQ(knot.shape(), 2);
  knot.hear(frameOf(0.0, 17.0, 1));
  EXPECT_FALSE(knot.melting()) << "no melt starts on a frame without time";
}

TEST(EmberKnot, AnOnsetEveryFrameSettlesBusyAtItsBalance) {
  EmberKnot knot(kStill);
  Heard heard;
  heard.onset = true;
  Hearing hearing = frameOf(1 / 60.0);
  hearing.heard = &heard;
  for (int frame = 0; frame < 2000; ++frame) knot.hear(hearing);
  // The balance implies each onset adds 0.5 and the total decays by exp(-dt/2) a frame, which
  // settles at b = 0.5 / (1 - e). At dt = 1/60 that is 0.5 / 0.0083, about 60.2, which 2000 frames
  // reach.
  EXPECT_NEAR(knot.busy(), 0.5 / (1 - std::exp(-1 / 60.0 / 2)), 1e-2);
  EXPECT_EQ(knot.chaos(), 0.0f) << "silence is never chaotic, however thick the onsets";
}

TEST(EmberKnot, APauseHoldsTheClockTheStrokesAndTheFollowers) {
  EmberKnot knot(kStill);
  std::vector<float> wave(64, 0.5f);
  Hearing loud = frameOf(1 / 30.0);
  loud.wave = wave;
  // A wave of 0.5 makes the ten frames loud, so the flare has something to hold.
  for (int frame = 0; frame < 10; ++frame) knot.hear(loud);
  const double clock = knot.clock();
  const int strokes = knot.strokeCount();
  const float flare = knot.flare();
  Hearing paused = loud;
  paused.paused = true;
  for (int frame = 0; frame < 10; ++frame) knot.hear(paused);
  EXPECT_EQ(knot.clock(), clock);
  EXPECT_EQ(knot.strokeCount(), strokes);
  EXPECT_EQ(knot.flare(), flare);
}

TEST(EmberKnot, AMelodyHeldOnOneNoteBendsNothingInTheEnd) {
  EmberKnot knot(kStill);
  Hearing sung = frameOf(1 / 30.0);
  sung.melodyVoiced = sung.melodyArrived = true;
  sung.melodyNote = 60;
  for (int frame = 0; frame < 30; ++frame) knot.hear(sung);
  sung.melodyNote = 72;
  // Half a second after a jump of twelve notes, the bend stands above 1.1.
  for (int frame = 0; frame < 15; ++frame) knot.hear(sung);
  EXPECT_GT(knot.uniforms().pitch, 1.1f) << "a rise bends the picture";
  // Two minutes on the same note must bring the bend back to 1.
  for (int frame = 0; frame < 30 * 120; ++frame) knot.hear(sung);
  EXPECT_NEAR(knot.uniforms().pitch, 1.0f, 0.01f);
  // A NaN note must not reach the bend.
  sung.melodyNote = std::numeric_limits<float>::quiet_NaN();
  knot.hear(sung);
  EXPECT_TRUE(std::isfinite(knot.uniforms().pitch));
}

}  // namespace
}  // namespace lum
