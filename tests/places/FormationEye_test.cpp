// The formation's eye: its legs repeat from their numbers, go above or below the rest height, never climb or
// sink faster than 26 metres a second on average, and a very long frame moves the eye a tenth of a second.
#include "places/vol5/FormationEye.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60;

TEST(FormationEye, TheLegsRepeatAndKeepWithinTheirBounds) {
  FormationEye eye, again;
  int above = 0, below = 0;
  for (int leg = 0; leg < 40; ++leg) {
    const double fromY = eye.offsetY;
    eye.step(kFrame);
    again.step(kFrame);
    EXPECT_EQ(eye.legIndex, leg + 1);
    EXPECT_EQ(eye.toX, again.toX);
    EXPECT_EQ(eye.toY, again.toY) << "the same path on every run";
    EXPECT_LE(std::abs(eye.toX), 55);
    if (eye.toY > 0) {
      EXPECT_GE(eye.toY, 60);
      EXPECT_LE(eye.toY, 105);
      ++above;
    } else {
      EXPECT_GE(eye.toY, -150);
      EXPECT_LE(eye.toY, -115);
      ++below;
    }
    EXPECT_GE(eye.legLength, 4);
    EXPECT_LE(eye.legLength, std::max(11.0, std::abs(eye.toY - fromY) / 26) + 1e-9);
    EXPECT_GE(eye.legLength, std::abs(eye.toY - fromY) / 26 - 1e-9) << "at most 26 m/s on average";
    while (eye.legClock < eye.legLength) {
      eye.step(0.1);
      again.step(0.1);
      EXPECT_LE(std::abs(eye.bank), 0.24);
    }
    EXPECT_EQ(eye.offsetY, eye.toY) << "the leg ends where it was going";
  }
  EXPECT_GT(above, below) << "six legs in ten go above";
  EXPECT_GT(below, 0);
}

TEST(FormationEye, AVeryLongFrameMovesTheEyeATenthOfASecond) {
  FormationEye eye;
  eye.step(50);
  EXPECT_NEAR(eye.legClock, 0.1, 1e-12);
  const FormationEye before = eye;
  for (const double dt : {0.0, -1.0, std::nan("")}) eye.step(dt);
  EXPECT_EQ(eye.legClock, before.legClock);
  EXPECT_EQ(eye.offsetY, before.offsetY);
}

}  // namespace
}  // namespace lum
