// Burble's camera and lights: the flight holds still on beat-clock jumps, turns home when far out, follows the
// steering near home; the steering picks up a lasting brightness trend; the lights keep to their heights; the
// teapot hangs far off above the horizon.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol1/BurbleFlight.h"
#include "places/vol1/BurbleLights.h"

namespace lum {
namespace {

constexpr double kPi = 3.141592653589793;

// Steps at 0 and 0.5 set it moving. From there, 4.5 is a four-beat jump, 2.0 is a step back and
// the second 2.0 is a step of nothing, and none of them may change any recorded value.
TEST(BurbleFlight, JumpsAndBackwardStepsOfTheBeatClockLeaveItStill) {
  BurbleFlight flight;
  flight.setSteeringRate(0.02);
  flight.step(0);
  flight.step(0.5);
  const double x = flight.x(), z = flight.z(), heading = flight.heading(), bank = flight.bank();
  const double altitude = flight.altitude().phase();
  for (const double beats : {4.5, 2.0, 2.0}) {
    flight.step(beats);
    EXPECT_EQ(flight.x(), x) << beats;
    EXPECT_EQ(flight.z(), z);
    EXPECT_EQ(flight.heading(), heading);
    EXPECT_EQ(flight.bank(), bank);
    EXPECT_EQ(flight.altitude().phase(), altitude);
  }
  // Half a beat on, the size of the opening step, counts as movement again.
  flight.step(2.5);
  EXPECT_NE(flight.z(), z) << "a small step moves it again";
}

// Flies `beats` in steps of a tenth of a beat from `start`.
void fly(BurbleFlight& flight, double start, double beats) {
  // The 1e-9 keeps the step at start + beats, which repeated additions of 0.1 can leave a rounding
  // error above.
  for (double b = start; b <= start + beats + 1e-9; b += 0.1) flight.step(b);
}

// Headings follow atan2(dx, dz), so 0 faces +z. Starting at z = 23 within 0.3 of +z, π − heading
// is the angle off a home lying along −z, and 40 beats must shrink it for both steering signs and
// both sides.
TEST(BurbleFlight, FarFromHomeItTurnsHomewardsWhateverTheSteering) {
  struct Case {
    double steering;
    double heading;  // facing away from home, slightly to one side
  };
  for (const Case c : {Case{0.02, 0.3}, Case{-0.02, 0.3}, Case{0.02, -0.3}}) {
    BurbleFlight flight;
    flight.placeAt(0, 23, c.heading, 0);
    flight.setSteeringRate(c.steering);
    fly(flight, 0, 40);
    const double toHome = std::atan2(BurbleFlight::kHomeX - flight.x(), BurbleFlight::kHomeZ - flight.z());
    // Remainder by 2π wraps the difference into [−π, π], giving the shorter turn.
    const double off = std::remainder(toHome - flight.heading(), 2 * kPi);
    EXPECT_LT(std::abs(off), std::abs(std::remainder(kPi - c.heading, 2 * kPi)))
        << "steering " << c.steering << " heading " << c.heading;
  }
}

TEST(BurbleFlight, NearHomeTheSteeringAloneTurnsIt) {
  for (const double steering : {0.02, -0.02}) {
    BurbleFlight flight;
    flight.placeAt(0, -2, 0, 0);
    flight.setSteeringRate(steering);
    fly(flight, 0, 8);
    // Yaw rate and bank multiplied by the steering are positive only when they share its sign.
    EXPECT_GT(flight.yawRate() * steering, 0.0) << steering;
    EXPECT_GT(flight.bank() * steering, 0.0) << "it banks into the turn";
    EXPECT_LE(std::abs(flight.bank()), 0.2);
  }
}

// With home exactly behind, either turn is equally short, and the tie must go to a positive yaw
// rate.
TEST(BurbleFlight, WithHomeStraightBehindAndNoYawItTurnsPositively) {
  BurbleFlight flight;
  flight.placeAt(0, 20, 0, 0);  // home at z = −2 straight behind a heading of 0 (+z)
  fly(flight, 0, 1);
  EXPECT_GT(flight.yawRate(), 0.0);
}

// The default eye is (0, 1.7, 5) facing π; 12 units ahead, the target drops 12·tan(0.314) ≈ 3.90,
// to y ≈ −2.20 at z = −7.
TEST(BurbleFlight, TheCameraLooksAheadAndDownFromItsAltitude) {
  BurbleFlight flight;
  const Camera camera = flight.camera();
  EXPECT_FLOAT_EQ(camera.eye[0], 0);
  EXPECT_FLOAT_EQ(camera.eye[1], 1.7f);
  EXPECT_FLOAT_EQ(camera.eye[2], 5);
  EXPECT_NEAR(camera.target[2], 5 - 12, 1e-5) << "a heading of π looks down −z";
  EXPECT_NEAR(camera.target[1], 1.7 - 12 * std::tan(0.314), 1e-5);
  EXPECT_NEAR(camera.fov, 0.628319f, 1e-6f);
}

// At 0.05 beats a frame, brightness steps from 0.3 to 0.8 at 5 beats. The loop ends at the first
// change decide reports, which must wait until beat 16 (frame 320), within the 30 beats of 600
// frames.
TEST(BurbleSteering, ALastingBrightnessTrendTurnsTheCamera) {
  BurbleSteering steering;
  double beats = 0;
  bool changed = false;
  for (int frame = 0; frame < 600 && !changed; ++frame) {
    beats += 0.05;
    steering.hearBrightness(frame < 100 ? 0.3 : 0.8, 1.0 / 30, beats);
    changed = steering.decide(beats, 0);
  }
  EXPECT_TRUE(changed);
  EXPECT_GE(beats, 16.0) << "nothing changes in the first 16 beats";
  EXPECT_EQ(steering.direction(), 1) << "brightening turns one way";
}

// The target must keep within 40% of the 1/19 base. The steps of 5 and −1 are ignored, and 2000
// quarter-beat steps make 500 beats, so the phase lands near 500/19 ≈ 26.3.
TEST(RateWanderer, StaysNearItsBaseAndIgnoresJumps) {
  RateWanderer wanderer(1.0 / 19, 0.4, 11, 7, 2609);
  const double phase = wanderer.phase();
  wanderer.step(5);
  wanderer.step(-1);
  EXPECT_EQ(wanderer.phase(), phase);
  for (int i = 0; i < 2000; ++i) {
    wanderer.step(0.25);
    ASSERT_GE(wanderer.target(), 0.6 / 19 - 1e-12);
    ASSERT_LE(wanderer.target(), 1.4 / 19 + 1e-12);
  }
  EXPECT_NEAR(wanderer.phase(), 500.0 / 19, 500.0 / 19 * 0.4);
}

// Light 0 stays between 18 and 30 with intensity at least 0.35 × 102 = 35.7, yet must at some
// frame fall under 50. Lights 1 and 2 stay between 0.9 and 4.2, and one of them must at some frame
// go under 1.
TEST(BurbleLights, KeepToTheirHeightsAndPulse) {
  BurbleLights lights;
  double beats = 0;
  bool leadDimmed = false, smallDark = false;
  for (int frame = 0; frame < 3000; ++frame) {
    beats += 0.1;
    lights.step(0.1, beats, frame / 1200.0);
    const auto& all = lights.lights();
    ASSERT_GE(all[0].y, 18.0f);
    ASSERT_LE(all[0].y, 30.0f);
    ASSERT_GE(all[0].intensity, 0.35f * 102 - 1e-3f);
    EXPECT_EQ(all[0].reach, 70.0f);
    for (std::size_t i = 1; i < 3; ++i) {
      ASSERT_GE(all[i].y, 0.9f);
      ASSERT_LE(all[i].y, 4.2f);
      EXPECT_EQ(all[i].reach, 5.5f);
      smallDark = smallDark || all[i].intensity < 1;
    }
    leadDimmed = leadDimmed || all[0].intensity < 50;
  }
  EXPECT_TRUE(leadDimmed);
  EXPECT_TRUE(smallDark);
}

// The centre averages every vertex position; seen from (3, 2, −1) it must lie 107 to 113 units
// away and more than 90 units towards −z.
TEST(BurbleTeapot, HangsFarOffJustAboveTheHorizon) {
  std::array<BurbleTeapotVertex, kTeapotIndexCount> vertices{};
  const float eye[3] = {3, 2, -1};
  placeBurbleTeapot(eye, vertices);
  double centre[3] = {0, 0, 0};
  for (const BurbleTeapotVertex& v : vertices) {
    for (int c = 0; c < 3; ++c) centre[c] += v.position[c] / static_cast<double>(vertices.size());
    ASSERT_EQ(v.position[3], -1.0f);
    ASSERT_EQ(v.normal[3], 0.0f);
    const double length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
    ASSERT_NEAR(length, 1.0, 1e-5);
  }
  const double dx = centre[0] - eye[0], dy = centre[1] - eye[1], dz = centre[2] - eye[2];
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 110, 3);
  const double elevation = std::atan2(dy, std::hypot(dx, dz));
  EXPECT_GT(elevation, -0.2);
  EXPECT_LT(elevation, 0.05) << "near the horizon seen from 2 units up";
  EXPECT_LT(dz, -90) << "the same compass direction wherever the eye is";
}

}  // namespace
}  // namespace lum
