// What the cousins draw their hair with: the quads' indices, the hairs a strand may carry, and the picture
// rectangle under a head's hair, refused for hair behind the camera or of unreadable points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/MachineTier.h"
#include "places/vol1/cousins/HairQuads.h"

namespace lum {
namespace {

constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(HairQuads, EachQuadIsTwoTrianglesOverItsOwnFourVertices) {
  EXPECT_EQ(quadIndices(2), (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
  EXPECT_TRUE(quadIndices(0).empty());
  const std::vector<std::uint32_t> many = quadIndices(17280);
  ASSERT_EQ(many.size(), 17280u * 6);
  EXPECT_EQ(many.back(), 17280u * 4 - 1);
  for (std::uint32_t tier : {MachineTier::modest, MachineTier::standard, MachineTier::high, MachineTier::gonzo})
    EXPECT_EQ(hairPerGuideMost(tier), 10) << tier;
}

TEST(HairQuads, TheRectangleUnderAHeadCoversItsHairWidenedAndReachesBelowIt) {
  // A camera tilted so that the hair's lower end is nearer and looks wider than its top.
  std::array<float, 16> tilted = kIdentity;
  tilted[7] = 0.5f;
  struct Row {
    const char* name;
    std::vector<HairPoint> points;
    std::array<float, 16> viewProjection;
    std::array<float, 4> rect;  // u centre, v top, half width, v bottom
  };
  const std::vector<HairPoint> spread{{-1, 0, 0, 0}, {1, 2, 0, 0}};
  const Row rows[] = {
      {"a single point", {{0.2f, 0.4f, 0, 0}}, kIdentity, {0.6f, 0.3f, 0, 0.3f}},
      {"a spread of hair", spread, kIdentity, {0.5f, -0.01125f, 0.575f, 0.65f}},
      {"a spread seen tilted", spread, tilted, {0.5f, 0.1617039f, 0.6764706f, 0.6764706f}},
  };
  for (const Row& row : rows) {
    std::array<float, 4> out{};
    ASSERT_TRUE(hairHeadRect(row.points, row.viewProjection, out)) << row.name;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], row.rect[i], 1e-6f) << row.name << " " << i;
  }
}

TEST(HairQuads, HairBehindTheCameraOrOfUnreadablePointsGivesNoRectangle) {
  // Looking down -z: w is the distance in front of the camera.
  std::array<float, 16> looking = kIdentity;
  looking[11] = -1;
  looking[15] = 0;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    std::vector<HairPoint> points;
    bool found;
  };
  const Row rows[] = {
      {"in front", {{0, 0, -5, 0}, {0.5f, 1, -5.5f, 0}}, true},
      {"behind", {{0, 0, 5, 0}, {0.5f, 1, 5.5f, 0}}, false},
      {"reaching past the camera", {{0, 0, -0.2f, 0}, {0, 0, 0.2f, 0}}, false},
      {"infinite", {{0, 0, -5, 0}, {inf, 0, -5, 0}}, false},
      {"not a number", {{0, nan, -5, 0}}, false},
      {"empty", {}, false},
  };
  for (const Row& row : rows) {
    std::array<float, 4> out{7, 7, 7, 7};
    EXPECT_EQ(hairHeadRect(row.points, looking, out), row.found) << row.name;
    if (!row.found) {
      EXPECT_EQ(out, (std::array<float, 4>{7, 7, 7, 7})) << row.name;
    }
  }
}

}  // namespace
}  // namespace lum
