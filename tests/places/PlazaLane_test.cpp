// The toll plaza's world on the processor: queues laid back from the gate, the first waiting car let go only
// when it is near the gate, cars driven in substeps and retired beyond the road's end, the eye moving between
// framings only on new bars or sections after 64 beats, and the frame block the shaders read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "places/vol5/PlazaBlock.h"
#include "places/vol5/PlazaEye.h"
#include "places/vol5/PlazaLane.h"

namespace lum {
namespace {

// NaN stands for a refused time step, and for beats or pitch that are unknown.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Half the length of the car's kind as a double, so a car's front and rear are its middle plus and
// minus this.
double halfLength(const PlazaCar& car) { return 0.5 * double(plazaCarMeasures(car.kind).length); }

TEST(PlazaLane, QueuesAreLaidBackFromTheGateAsFarAsTheRoadsBack) {
  PlazaLane lanes[PlazaLane::kLanes];
  // Serial 999998 makes the serial wrap modulo 1000000. It advances once per car placed and not
  // for the car that did not fit.
  PlazaLane::fill(lanes, 999998);
  for (int j = 0; j < PlazaLane::kLanes; ++j) {
    SCOPED_TRACE(j);
    const PlazaLane& lane = lanes[j];
    ASSERT_GT(lane.count, 5);
    EXPECT_EQ(lane.serial, (999998u + std::uint32_t(lane.count)) % 1000000u) << "the car that did not fit is undrawn";
    // The first car's front is on the gate line at −5. Bumper gaps are 1.9, and no middle lies
    // behind −72, the back of the road.
    EXPECT_DOUBLE_EQ(lane.cars[0].middle + halfLength(lane.cars[0]), -5.0);
    for (int i = 1; i < lane.count; ++i) {
      const PlazaCar &ahead = lane.cars[i - 1], &car = lane.cars[i];
      EXPECT_NEAR(ahead.middle - halfLength(ahead) - (car.middle + halfLength(car)), 1.9, 1e-6);
      EXPECT_GE(car.middle, -72.0);
      EXPECT_FALSE(car.letGo);
      EXPECT_EQ(car.speed, 0.0);
      EXPECT_GE(car.colour, 0);
      EXPECT_LE(car.colour, 11);
    }
    const PlazaCar& last = lane.cars[lane.count - 1];
    EXPECT_LT(last.middle - 2 * halfLength(last) - 1.9 - 2.4, -72.0) << "no room for another car";
  }
  // Joining the first two colours of lanes 0 and 1 into one number shows that the lanes did not
  // draw the same sequence.
  EXPECT_NE(lanes[0].cars[0].colour * 100 + lanes[0].cars[1].colour, lanes[1].cars[0].colour * 100 +
                                                                           lanes[1].cars[1].colour)
      << "each lane draws with its own keys";
}

TEST(PlazaLane, OnlyTheFirstWaitingCarNearTheGateIsLetGo) {
  struct Case {
    std::string name;
    double front;      // of the first waiting car
    bool firstLetGo;   // a car ahead of it already let go
    bool answer;
  };
  // A waiting car is let go when its front is within 8 of the gate at −5, so −13 passes and −14
  // fails. Behind a car already let go, −13 still passes and −20 fails.
  const Case cases[] = {
      {"at the gate line", -5, false, true},
      {"eight short of it", -13, false, true},
      {"nine short of it: the ask is not kept", -14, false, false},
      {"behind a car already let go", -13, true, true},
      {"too far behind a car already let go", -20, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlazaLane lane;
    // The cars are placed by hand, so the count starts at 0.
    lane.count = 0;
    if (c.firstLetGo) {
      PlazaCar gone;
      gone.middle = 50;
      gone.letGo = true;
      lane.cars[lane.count++] = gone;
    }
    PlazaCar waiting;
    // The middle comes from the wanted front less the default car's half length.
    waiting.middle = c.front - halfLength(waiting);
    lane.cars[lane.count++] = waiting;
    EXPECT_EQ(PlazaLane::letGo(lane), c.answer);
    EXPECT_EQ(lane.cars[lane.count - 1].letGo, c.answer);
    // Accepting sets the lift timer to the float 0.36 widened to double, hence double(0.36f);
    // refusing leaves it at 0.
    EXPECT_EQ(lane.liftTimer, c.answer ? double(0.36f) : 0.0);
  }
}

TEST(PlazaLane, AFrameIsDrivenInSubstepsOfAtMostAHundredAndTwentiethOfASecond) {
  struct Case {
    double dt;
    double advance;  // of a car let go from standstill far from any limit
  };
  // With n substeps of h the car gains 60 h a substep: it goes 60 h² n (n + 1) / 2.
  const Case cases[] = {{0.1, 60 * 0.01 * 13 / 24}, {0.001, 60 * 1e-6}, {0.5, 60 * 0.01 * 13 / 24}, {0.0, 0}, {-1, 0},
                        {kNan, 0}};
  // dt is capped at 0.1, so 0.5 goes as far as 0.1. Twelve substeps of 1/120 give 60 · (1/120)² ·
  // 12 · 13 / 2 = 0.325. A dt of 0.001 is one substep, giving 60 · 10⁻⁶. Zero, negative and NaN
  // steps move nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    PlazaLane lanes[PlazaLane::kLanes];
    for (PlazaLane& lane : lanes) {
      lane.count = 1;
      lane.cars[0].middle = 0;
      lane.cars[0].letGo = true;
      lane.liftTimer = 0.3;
    }
    PlazaLane::drive(lanes, c.dt);
    EXPECT_NEAR(lanes[3].cars[0].middle, c.advance, 1e-9);
    // The lift timer falls by the capped dt only when the step is taken.
    EXPECT_NEAR(lanes[3].liftTimer, c.advance > 0 ? 0.3 - std::min(c.dt, 0.1) : 0.3, 1e-12);
  }
}

TEST(PlazaLane, AQueueStandsUntilLetGoThenClosesUpAndRefills) {
  PlazaLane lanes[PlazaLane::kLanes];
  PlazaLane::fill(lanes, 0);
  const PlazaLane start = lanes[2];
  // For ten seconds nothing is let go, so the queue stands still and no back car is added.
  for (int i = 0; i < 600; ++i) PlazaLane::drive(lanes, 1.0 / 60);
  EXPECT_EQ(lanes[2].count, start.count) << "the back car is refused while nothing moves";
  EXPECT_EQ(lanes[2].serial, start.serial);
  EXPECT_DOUBLE_EQ(lanes[2].cars[0].middle, start.cars[0].middle);

  ASSERT_TRUE(PlazaLane::letGo(lanes[2]));
  int most = 0;
  bool left = false;
  // For thirty seconds after the front car is let go, the 1.9 gap must hold on every frame.
  for (int i = 0; i < 60 * 30; ++i) {
    PlazaLane::drive(lanes, 1.0 / 60);
    most = std::max(most, lanes[2].count);
    // Once the front car is no longer let go, the one that was let go has been retired and a
    // waiting car is first.
    if (!lanes[2].cars[0].letGo) left = true;
    for (int k = 1; k < lanes[2].count; ++k) {
      const PlazaCar &ahead = lanes[2].cars[k - 1], &car = lanes[2].cars[k];
      ASSERT_GE(ahead.middle - halfLength(ahead) - (car.middle + halfLength(car)), 1.9 - 1e-6) << "no car runs on";
    }
  }
  EXPECT_TRUE(left) << "the car let go left beyond the road's end";
  EXPECT_GE(most, start.count);
  // By the end the queue has closed up to the gate and refilled to its starting count.
  EXPECT_NEAR(lanes[2].cars[0].middle + halfLength(lanes[2].cars[0]), -5.0, 1e-6) << "the next car waits at the gate";
  EXPECT_EQ(lanes[2].count, start.count);
}

TEST(PlazaEye, TheFramingChangesOnlyOnANewBarOrSectionAfterSixtyFourBeatsOnceSettled) {
  struct Case {
    std::string name;
    bool beatsFinite;
    bool barsChange;
    int moves;
  };
  const Case cases[] = {
      {"a new bar every 32 beats moves the eye", true, true, 1},
      {"without beats the bar stays and nothing is counted", false, true, 0},
      {"the same bar and section keep the framing", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlazaEye eye = PlazaEye::at(0);
    double beats = 0;
    // One minute at 60 frames with 2/60 beats a frame gives 120 beats, which allows one move after
    // the 64-beat wait. With NaN beats nothing is counted, and beats held at 10 bring no new bar.
    for (int frame = 0; frame < 60 * 60; ++frame) {
      if (c.barsChange) beats += 2.0 / 60;  // 120 a minute
      const double heard = c.beatsFinite ? (c.barsChange ? beats : 10.0) : kNan;
      eye.step(1.0 / 60, 0, heard);
    }
    EXPECT_EQ(eye.moves, c.moves);
    // PlazaEye::at(0) starts at framing 0, so a non-zero framing shows that the eye moved.
    EXPECT_EQ(eye.framing != 0, c.moves > 0);
  }
}

TEST(PlazaEye, ASpringCarriesTheCameraToItsFramingAndRefusedStepsChangeNothing) {
  PlazaEye eye = PlazaEye::at(3);
  eye.pitch = 0.5;
  eye.distance = 84;
  const PlazaEye before = eye;
  // Zero, negative and NaN steps are refused: the pitch is unchanged and the eye is not started.
  for (double dt : {0.0, -0.5, kNan}) eye.step(dt, 1, 64);
  EXPECT_EQ(eye.pitch, before.pitch);
  EXPECT_FALSE(eye.started);
  // Twenty seconds of steps let the spring settle near framing 3's pitch and a distance near 50.
  for (int i = 0; i < 60 * 20; ++i) eye.step(1.0 / 60, 0, 0);
  EXPECT_NEAR(eye.pitch, PlazaEye::framingOf(3).pitch, 0.005);
  EXPECT_NEAR(eye.distance, 50, 0.25);
}

TEST(PlazaBlock, TheViewIsZoomedForNarrowPicturesAndTheEyeLooksDownAtTheGate) {
  struct Case {
    float aspect;
    float storedAspect;
    float zoom;
  };
  // Zoom is 0.42 at 16:9 or wider. Narrower pictures scale it by (16/9)/aspect, so aspect 1 gives
  // 0.42 · 16/9, with the factor capped at 1.8 as aspect 0.5 shows. An aspect of 0.01 is stored as
  // 0.1.
  const Case cases[] = {{16.0f / 9, 16.0f / 9, 0.42f}, {2.4f, 2.4f, 0.42f}, {1.0f, 1.0f, 0.42f * 16 / 9},
                        {0.5f, 0.5f, 0.42f * 1.8f}, {0.01f, 0.1f, 0.42f * 1.8f}};
  PlazaLane lanes[PlazaLane::kLanes];
  PlazaLane::fill(lanes, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const PlazaBlock block = plazaBlock(c.aspect, 0.5, 0, 84, lanes, 5000);
    EXPECT_FLOAT_EQ(block.view[0], c.storedAspect);
    EXPECT_NEAR(block.view[1], c.zoom, 1e-6);
    // The last argument 5000 is stored here as 904, which is 5000 − 4096; a NaN there stores 0.
    EXPECT_FLOAT_EQ(block.view[2], 904);
  }
  // A pitch of 3.0 and a distance of 200 both go past their limits. The eye ends straight above x
  // 2 at height 84, looking along −y.
  const PlazaBlock down = plazaBlock(16.0f / 9, 3.0, 0, 200, lanes, kNan);
  EXPECT_NEAR(down.eye[0], 2.0, 1e-4) << "straight down over the look point";
  EXPECT_NEAR(down.eye[1], 84.0, 1e-4) << "the distance is held at 84";
  EXPECT_NEAR(down.forward[1], -1.0, 1e-6);
  EXPECT_EQ(down.view[2], 0.0f);
  // A NaN pitch with distance 10 gives a pitch of atan(0.42) + 0.1. The point 50 along forward is
  // checked against the worked offset from x 2.
  const PlazaBlock low = plazaBlock(16.0f / 9, kNan, 0, 10, lanes, 1);
  EXPECT_NEAR(-std::asin(low.forward[1]), std::atan(0.42) + 0.1, 1e-6) << "pitch raised to see the road";
  const double lookAt = low.eye[0] + 50 * low.forward[0];
  EXPECT_NEAR(lookAt, 2 + 20 * (M_PI / 2 - (std::atan(0.42) + 0.1)) / 1.0707963 * (50.0 / 84) * (50.0 / 84), 1e-3);
}

TEST(PlazaBlock, CarsCountsAndLiftsAreCarriedLaneByLane) {
  PlazaLane lanes[PlazaLane::kLanes];
  PlazaLane::fill(lanes, 7);
  // Lift timers of 0.06 and 0.36 are carried as lifts 0.5 and 1.0, and a timer of 0 as 0.
  lanes[4].liftTimer = 0.06;
  lanes[5].liftTimer = 0.36;
  const PlazaBlock block = plazaBlock(1.5f, 0.5, 0, 84, lanes, 0);
  EXPECT_FLOAT_EQ(block.lifts[4], 0.5f);
  EXPECT_FLOAT_EQ(block.lifts[5], 1.0f);
  EXPECT_FLOAT_EQ(block.lifts[0], 0.0f);
  // Each car is carried as four floats: middle, kind, colour and random. The slot just past count
  // holds the empty marker −10000, −1, 0, 0.
  for (int j = 0; j < PlazaLane::kLanes; ++j) {
    EXPECT_EQ(block.counts[j], float(lanes[j].count));
    EXPECT_FLOAT_EQ(block.cars[j][0][0], float(lanes[j].cars[0].middle));
    EXPECT_EQ(block.cars[j][0][1], float(lanes[j].cars[0].kind));
    EXPECT_EQ(block.cars[j][0][2], float(lanes[j].cars[0].colour));
    EXPECT_EQ(block.cars[j][0][3], lanes[j].cars[0].random);
    const float* empty = block.cars[j][lanes[j].count];
    EXPECT_EQ(empty[0], -10000.0f);
    EXPECT_EQ(empty[1], -1.0f);
    EXPECT_EQ(empty[2], 0.0f);
    EXPECT_EQ(empty[3], 0.0f);
  }
}

}  // namespace
}  // namespace lum
