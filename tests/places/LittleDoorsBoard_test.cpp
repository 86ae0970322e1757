// Where the little doors stand for pictures of several shapes, and how far each door can reach across the
// picture: shut, swung, and swung so far that the eye lies in the panel's plane or close to a corner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol7/LittleDoorsBoard.h"

namespace lum {
namespace {

TEST(LittleDoorsBoard, LaysTheDoorsOutForThePicturesShape) {
  struct Case {
    float aspect;
    float board;
    float halfWidth;
    float roundDoor;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1920.0f / 1080, 1.5378f, 0.37f, 0.3162f},
      {4.0f / 3, 1.0933f, 0.2697f, 0.2751f},
      {0.5f, 1.0933f, 0.2697f, 0.2751f},
      {3, 1.62f, 0.37f, 0.3162f},
      {0, 1.0933f, 0.2697f, 0.2751f},
      {nan, 1.0933f, 0.2697f, 0.2751f},
  };
  for (const Case& c : cases) {
    const LittleDoorsBoard board = littleDoorsBoard(c.aspect);
    EXPECT_NEAR(board.halfWidth, c.board, 1e-4) << c.aspect;
    for (std::size_t k = 0; k < 6; ++k) {
      const LittleDoorPlace& door = board.doors[k];
      EXPECT_NEAR(door.x, (float(k % 3) - 1) * 2 * c.board / 3, 1e-4) << c.aspect << " door " << k;
      EXPECT_EQ(door.y, k < 3 ? -0.45f : 0.43f);
      EXPECT_NEAR(door.halfWidth, k == 4 ? c.roundDoor : c.halfWidth, 1e-4) << c.aspect << " door " << k;
      EXPECT_NEAR(door.halfHeight, k == 4 ? c.roundDoor : 0.31f, 1e-4) << c.aspect << " door " << k;
    }
  }
  const LittleDoorsBoard board = littleDoorsBoard(16.0f / 9);
  const std::int32_t shapes[6] = {1, 0, 1, 0, 2, 0};
  const std::int32_t hinges[6] = {0, 3, 1, 0, 2, 1};
  for (std::size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(board.doors[k].shape, shapes[k]);
    EXPECT_EQ(board.doors[k].hinge, hinges[k]);
  }
  EXPECT_NEAR(littleDoorsBoard(0.5f).scale, 8.0f / 3, 1e-5) << "a tall picture is taller in scene units";
}

TEST(LittleDoorsBoard, ReachesOverTheSwungPanelAsTheEyeSeesIt) {
  const LittleDoorsBoard board = littleDoorsBoard(1920.0f / 1080);
  const float pixel = 2.0f / 1080;
  const std::array<float, 4> shut = littleDoorReach(board.doors[3], 0, pixel);
  EXPECT_NEAR(shut[0], -1.545f, 5e-4);
  EXPECT_NEAR(shut[1], 0.008f, 5e-4);
  EXPECT_NEAR(shut[2], -0.542f, 5e-4);
  EXPECT_NEAR(shut[3], 0.873f, 5e-4);
  // Swung open on its left hinge, the panel comes towards the eye and looks larger, beyond its frame on the right.
  const std::array<float, 4> swung = littleDoorReach(board.doors[3], 0.8f, pixel);
  EXPECT_GT(swung[3], shut[3]);
  EXPECT_NEAR(swung[0], shut[0], 0.05f) << "the hinge stays put";
  // The eye in the panel's plane, and a corner swung within 0.1 of the eye, reach everything.
  const float edgeOn = std::atan2(5.0f, -(board.doors[3].x - board.doors[3].halfWidth - 0.028f));
  EXPECT_EQ(littleDoorReach(board.doors[3], edgeOn, pixel)[0], -1e30f);
  LittleDoorPlace huge = board.doors[3];
  huge.halfWidth = 3;
  EXPECT_EQ(littleDoorReach(huge, 1.5707964f, pixel)[2], 1e30f);
}

}  // namespace
}  // namespace lum
