// The homestead's part records: the two frames parts are placed in, the sash window's boxes closed and open,
// the house and porch's counts, doorway and roof, and the yard and farm's counts, fence, weathervane and wheel.
#include "places/vol4/HouseParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "places/vol4/ClotheslineModel.h"

namespace lum {
namespace {

void expectNear(const std::array<float, 4>& got, const std::array<float, 4>& want, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " " << i;
}

// A part's centre back in the homestead frame.
PartVector homesteadOf(const std::array<float, 4>& centre) {
  const float dx = centre[0] + 1.799f, dz = centre[2] + 3.087f;
  return {dx * 0.6427876f - dz * 0.7660444f - 2.55f, centre[1], dx * 0.7660444f + dz * 0.6427876f};
}

TEST(HousePartsTest, FramesMapCentresAndTurnHalfAxes) {
  PartEntries list;
  addHousePart(list, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, 7.0f);
  ASSERT_EQ(list.size(), 4u);
  expectNear(list[0], {-0.15989f, 0, -5.04041f, 7.0f}, "origin");
  expectNear(list[1], {0.6427876f, 0, -0.7660444f, 0}, "x axis");
  expectNear(list[2], {0, 2, 0, 0}, "up");
  expectNear(list[3], {3 * 0.7660444f, 0, 3 * 0.6427876f, 0}, "z axis");

  list.clear();
  addTurnedPart(list, {-22, 0, -44}, 0.0f, {0, 2.1f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 22.0f);
  expectNear(list[0], {-22, 2.1f, -44, 22}, "turned by 0");
  list.clear();
  addTurnedPart(list, {0, 0, 0}, 1.5707964f, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3.0f);
  expectNear(list[0], {0, 0, -1, 3}, "a quarter turn");
}

TEST(HousePartsTest, SashWindowsClosedAndOpen) {
  const struct {
    PartVector facing;
    bool open;
    PartVector across;
    int openings;
  } cases[] = {{{-1, 0, 0}, false, {0, 0, 1}, 0}, {{-1, 0, 0}, true, {0, 0, 1}, 1}, {{0, 0, -1}, false, {1, 0, 0}, 0}};
  for (const auto& c : cases) {
    PartEntries boxes;
    addSashWindow(boxes, {9.95f, 2.0f, -3.0f}, c.facing, c.open);
    ASSERT_EQ(boxes.size(), 13u * 4);
    // The casing sits 0.012 out from the wall, 0.5 across, 0.78 up and 0.012 deep.
    const PartVector casing = homesteadOf(boxes[0]);
    EXPECT_NEAR(casing[0], 9.95f + 0.012f * c.facing[0], 1e-4);
    EXPECT_NEAR(casing[2], -3.0f + 0.012f * c.facing[2], 1e-4);
    const std::array<float, 4> across = boxes[1];
    const PartVector wanted = homesteadDirection(0.5f * c.across[0], 0, 0.5f * c.across[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(across[i], wanted[i], 1e-5);
    EXPECT_NEAR(boxes[2][1], 0.78f, 1e-6);
    int openings = 0;
    for (std::size_t p = 0; p < 13; ++p) openings += boxes[4 * p][3] == 16.0f;
    EXPECT_EQ(openings, c.openings);
  }
}

TEST(HousePartsTest, HouseAndPorch) {
  HouseParts parts;
  addHouseAndPorch(parts);
  EXPECT_EQ(parts.boxCount(), 45u + 2 + 52 + 2 + 9);
  EXPECT_EQ(parts.screenCount(), 5u);
  EXPECT_EQ(parts.wedgeCount(), 1u);
  int openings = 0;
  for (std::size_t p = 0; p < parts.boxCount(); ++p) openings += parts.boxes[4 * p][3] == 16.0f;
  EXPECT_EQ(openings, 1);  // only the second front window is open
  // The doorway in the +z knee wall (x 7.95 to 8.85) has no knee wall and no cap rail.
  for (std::size_t p = 0; p < parts.boxCount(); ++p) {
    const PartVector c = homesteadOf(parts.boxes[4 * p]);
    const bool inDoorway = c[0] > 8.0f && c[0] < 8.8f && std::abs(c[2] - 1.185f) < 0.02f && c[1] > 0.6f;
    EXPECT_FALSE(inDoorway && c[1] < 1.5f) << p;
  }
  // The ridge cap is the last box, at the height where the slabs' tops meet.
  const std::array<float, 4> ridge = parts.boxes[4 * (parts.boxCount() - 1)];
  EXPECT_NEAR(ridge[1], 6.2f + 0.07f / 0.80275f, 1e-3);
  EXPECT_EQ(ridge[3], 1.0f);
  // The gable's ridge lies at +halfB, over the middle of the house.
  EXPECT_NEAR(parts.wedges[0][1] + parts.wedges[2][1], 6.2f, 1e-5);
}

TEST(HousePartsTest, YardFarmAndTheWholeHomestead) {
  HouseParts yard;
  addYardAndFarm(yard);
  EXPECT_EQ(yard.boxCount(), 28u + 11 + 36 + 98 + 4 + 24 + 20);
  EXPECT_EQ(yard.screenCount(), 0u);
  EXPECT_EQ(yard.wedgeCount(), 1u + 3);

  const HouseParts all = buildHouseParts();
  EXPECT_EQ(all.boxCount(), 331u);
  EXPECT_EQ(all.screenCount(), 5u);
  EXPECT_EQ(all.wedgeCount(), 5u);

  // The fence comes last: the first run's nine posts every 3.0625 m, the second leaning 0.012821 along x.
  const std::size_t firstPost = yard.boxCount() - 20;
  for (std::size_t i = 0; i < 9; ++i) {
    const float lean = 0.03f * std::sin(2.7f * static_cast<float>(i));
    const PartVector c = homesteadOf(yard.boxes[4 * (firstPost + i)]);
    EXPECT_NEAR(c[0], -5.5f + 3.0625f * static_cast<float>(i) + 0.6f * lean, 1e-4) << i;
    EXPECT_NEAR(c[2], -7.0f, 1e-4) << i;
  }
  EXPECT_NEAR(homesteadOf(yard.boxes[4 * (firstPost + 1)])[0], -2.4298f, 1e-4);

  // The weathervane keeps the world's axes: its arms lie along world x and z (boxes 3 and 4 of its 13, after
  // the pump, the chair and the barn's 23 parts before it).
  const std::size_t vane = 28 + 11 + 21;
  const std::array<float, 4> armX = yard.boxes[4 * (vane + 1) + 1];
  EXPECT_NEAR(armX[0], 0.45f, 1e-6);
  EXPECT_NEAR(armX[2], 0.0f, 1e-6);
  const std::array<float, 4> armZ = yard.boxes[4 * (vane + 2) + 3];
  EXPECT_NEAR(armZ[2], 0.45f, 1e-6);
  EXPECT_NEAR(armZ[0], 0.0f, 1e-6);
}

TEST(HousePartsTest, WindmillVaneIsPitchedOutOfTheWheel) {
  HouseParts yard;
  addYardAndFarm(yard);
  // The windmill follows the barn: its four legs, 32 lattice beams and three boxes, then vane 0.
  const std::size_t vane = 28 + 11 + 36 + 4 + 32 + 3;
  const float angle = -2.8501358f;
  const float c = std::cos(angle), s = std::sin(angle);
  const auto inMill = [c, s](const std::array<float, 4>& v) {
    return PartVector{v[0] * c - v[2] * s, v[1], v[0] * s + v[2] * c};
  };
  const std::array<float, 4> centre = yard.boxes[4 * vane];
  const PartVector offset = inMill({centre[0] + 14.4f, centre[1], centre[2] + 37.6f, 0});
  EXPECT_NEAR(offset[0], 0.88f, 1e-4);
  EXPECT_NEAR(offset[1], 9.25f, 1e-4);
  EXPECT_NEAR(offset[2], 0.62f, 1e-4);
  const PartVector pitch = inMill(yard.boxes[4 * vane + 1]);
  EXPECT_NEAR(pitch[0], 0.0f, 1e-5);
  EXPECT_NEAR(pitch[1], 0.0954f, 1e-4);
  EXPECT_NEAR(pitch[2], 0.0548f, 1e-4);
  EXPECT_EQ(centre[3], 21.0f);
}

}  // namespace
}  // namespace lum
