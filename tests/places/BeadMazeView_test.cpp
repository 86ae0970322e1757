// The bead maze's camera and block: the fit keeps every check point of the toy inside the picture without
// standing needlessly far, whatever the aspect and swing; the block carries each bead squashed, spun and lit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/BeadMazeView.h"

namespace lum {
namespace {

float dot(BeadVec a, BeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The widest a check point sits from the picture's middle, as a share of the allowed half width or height.
float fill(const BeadMazeCamera& camera, BeadVec eye) {
  const std::vector<BeadVec> points = {{-1.86f, 0, -1}, {1.86f, 0, -1}, {-1.86f, 0, 1}, {1.86f, 0, 1},
                                       {-1.86f, -0.26f, -1}, {1.86f, -0.26f, -1}, {-1.86f, -0.26f, 1},
                                       {1.86f, -0.26f, 1}, {0, 2, -0.74f}, {-1.15f, 1.12f, 0.95f},
                                       {1.26f, 0.45f, 0.95f}};
  float widest = 0;
  for (const BeadVec& p : points) {
    const BeadVec d{p.x - eye.x, p.y - eye.y, p.z - eye.z};
    const float z = dot(d, camera.forward);
    widest = std::max(widest, std::fabs(dot(d, camera.right)) / (0.93f * 0.2867f * camera.aspect * z));
    widest = std::max(widest, std::fabs(dot(d, camera.up)) / (0.93f * 0.2867f * z));
  }
  return widest;
}

TEST(BeadMazeCamera, FitsTheWholeToyTightlyAtAnyAspectAndSwing) {
  struct Case {
    double aspect;
    double yaw;
    float usedAspect;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {{16.0 / 9.0, 0, 16.0f / 9.0f}, {1, 0.62, 1}, {0.5, -0.62, 0.5f}, {4, 5, 4},
                        {nan, nan, 1},                 {0.01, 0.3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspect << " " << c.yaw);
    const BeadMazeCamera camera = beadMazeCamera(c.aspect, c.yaw);
    EXPECT_EQ(camera.aspect, c.usedAspect);
    EXPECT_NEAR(dot(camera.forward, camera.right), 0, 1e-6);
    EXPECT_NEAR(dot(camera.forward, camera.up), 0, 1e-6);
    EXPECT_NEAR(dot(camera.up, camera.up), 1, 1e-6);
    EXPECT_GT(camera.up.y, 0.9f);
    EXPECT_LE(fill(camera, camera.eye), 1.0f);
    const BeadVec nearer{camera.eye.x + 0.05f * camera.forward.x, camera.eye.y + 0.05f * camera.forward.y,
                         camera.eye.z + 0.05f * camera.forward.z};
    EXPECT_GT(fill(camera, nearer), 1.0f) << "the camera stands further back than it needs";
  }
  EXPECT_NEAR(beadMazeCamera(1, 5).eye.x, beadMazeCamera(1, 0.62).eye.x, 1e-6) << "the swing is clamped";
  EXPECT_LT(beadMazeCamera(0.5, 0).eye.x, 1e-6f);
  EXPECT_GT(beadMazeCamera(0.5, 0).distance, beadMazeCamera(2, 0).distance) << "a tall picture stands back";
}

// The drift decides when the toy's kept picture is drawn again: none for the same camera, in proportion to the
// picture's size and, for small swings, to the swing; a pixel at 1280x720 takes a swing of a few thousandths.
TEST(BeadMazeCamera, DriftsInPixelsOfThePictureAsItSwings) {
  const double aspect = 16.0 / 9.0;
  const BeadMazeCamera still = beadMazeCamera(aspect, 0.3);
  EXPECT_EQ(beadMazeDrift(still, still, 1280, 720), 0.0f);
  const auto drift = [&](double swing, float width) {
    return beadMazeDrift(still, beadMazeCamera(aspect, 0.3 + swing), width, width * 9 / 16);
  };
  EXPECT_NEAR(drift(0.004, 1280) / drift(0.004, 320), 4.0, 1e-3);
  EXPECT_NEAR(drift(0.004, 1280) / drift(0.002, 1280), 2.0, 0.05);
  EXPECT_NEAR(drift(-0.004, 1280), drift(0.004, 1280), 0.05);
  EXPECT_LT(drift(0.001, 1280), 1.0f);
  EXPECT_GT(drift(0.01, 1280), 1.0f);
  EXPECT_GT(drift(-0.9, 1280), 200.0f) << "a swing from side to side crosses much of the picture";
}

TEST(BeadMazeBlock, CarriesEachBeadOnItsWireSquashedSpunAndLitByTheLead) {
  BeadWires wires = makeBeadWires();
  wires[4] = BeadWire{};
  BeadMazeEar ear;
  ear.lead = 1;
  ear.leadGlow = 2;
  ear.hearingGlow = 0.25;
  BeadMazeMotion motion;
  motion.place(wires, ear.reversed);
  motion.beads[5].squash = 0.5;
  motion.beads[5].spin = std::acos(-1.0) / 2;
  std::array<float, kBeadMazeBlockFloats> block;
  block.fill(7);
  fillBeadMazeBlock(block, beadMazeCamera(16.0 / 9.0, 0), 0, 180, {wires, motion, ear});

  EXPECT_EQ(block[16], 1.0f) << "a picture at least one pixel wide";
  EXPECT_EQ(block[17], 180.0f);
  EXPECT_EQ(block[18], 16.0f);
  EXPECT_EQ(block[19], 0.25f);
  EXPECT_FLOAT_EQ(block[20], -1.6f);
  EXPECT_FLOAT_EQ(block[23], -0.74f);
  for (std::size_t k = 36; k < 40; ++k) EXPECT_EQ(block[k], 0.0f) << "a wire without points";
  for (std::size_t k = 40 + 16 * 13; k < kBeadMazeBlockFloats; ++k) EXPECT_EQ(block[k], 0.0f) << k;

  const float* bead = &block[40 + 16 * 5];
  const BeadWireSample on = sampleWire(wires[1], motion.beads[5].s);
  EXPECT_FLOAT_EQ(bead[0], on.centre.x);
  EXPECT_FLOAT_EQ(bead[2], on.centre.z);
  EXPECT_FLOAT_EQ(bead[3], 0.15f * 1.08f) << "squash drawn at most 0.16";
  EXPECT_FLOAT_EQ(bead[7], 0.1f * 0.84f);
  const BeadVec turned{bead[8], bead[9], bead[10]};
  EXPECT_NEAR(dot(turned, on.normal), 0, 1e-5) << "a quarter turn of spin";
  EXPECT_NEAR(dot(turned, on.tangent), 0, 1e-5);
  EXPECT_EQ(bead[11], 1.0f) << "the lead wire's beads glow, clamped";
  EXPECT_EQ(block[40 + 16 * 0 + 11], 0.0f);
  EXPECT_EQ(bead[12], 5.0f);
  EXPECT_EQ(bead[13], 8.0f);
  EXPECT_EQ(bead[14], 1.0f);
  EXPECT_EQ(bead[15], 1.0f);
}

}  // namespace
}  // namespace lum
