// The clones' pieces that need no graphics: the switches the environment gives, the camera's depth range, the
// anvil's tumble and the thrown things' materials; and the place refusing to open without a render device.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "places/vol1/clones/ClonesEffect.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Every switch is cleared before each row, so values already in the environment can't change the
// result.
constexpr const char* kSwitches[] = {"LUM_CLONES_BASEBALL", "LUM_CLONES_ANVIL", "LUM_CLONES_BASKETBALL",
                                     "LUM_CLONES_BOWLING", "LUM_CLONES_BALL", "LUM_CLONES_BALLS",
                                     "LUM_CLONES_DEMO", "LUM_CLONES_TREBUCHET"};

TEST(ClonesEffect, TheFirstKindSwitchSetWinsAndAnyKindTurnsBallsOn) {
  struct Row {
    std::initializer_list<const char*> set;
    int kind;
    bool balls;
    bool demo;
  };
  // The expected kinds follow the order of kSwitches. Baseball (4) wins over the anvil, and
  // bowling (1) wins over ball (0). BALLS turns balls on with no kind, DEMO turns on the demo
  // without balls, and no switch gives kind −1 with both off.
  const Row rows[] = {
      {{"LUM_CLONES_ANVIL", "LUM_CLONES_BASEBALL"}, 4, true, false},
      {{"LUM_CLONES_BALL"}, 0, true, false},
      {{"LUM_CLONES_BOWLING", "LUM_CLONES_BALL"}, 1, true, false},
      {{"LUM_CLONES_BALLS"}, -1, true, false},
      {{"LUM_CLONES_DEMO"}, -1, false, true},
      {{}, -1, false, false},
  };
  for (const Row& row : rows) {
    testing::ScopedEnvironment environment;
    for (const char* name : kSwitches) environment.set(name, std::nullopt);
    for (const char* name : row.set) environment.set(name, "1");
    // The seed is passed through unchanged.
    const ClonesSettings settings = clonesSettingsFromEnvironment(9);
    EXPECT_EQ(settings.kind, row.kind) << row.set.size();
    EXPECT_EQ(settings.ballsOn, row.balls) << row.set.size();
    EXPECT_EQ(settings.demo, row.demo) << row.set.size();
    EXPECT_EQ(settings.seed, 9u);
  }
}

// The depth the camera's matrix gives a point `distance` straight ahead.
float depthAhead(float distance, std::uint32_t width, std::uint32_t height) {
  // The camera stands at (2, 8, −3) looking along +z. The point is multiplied by the matrix row by
  // row, and its depth is clip z over clip w.
  const Matrix4 m = clonesViewProjection({2, 8, -3}, {0, 0, 1}, width, height);
  const float p[4] = {2, 8, -3 + distance, 1};
  float clip[4] = {};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) clip[r] += m.at(r, c) * p[c];
  }
  return clip[2] / clip[3];
}

TEST(ClonesEffect, TheCameraPutsTheNearPlaneAtDepthZeroAndTheFarPlaneAtOne) {
  // Distance 0.025 lands at depth 0 and 420 at depth 1, so 0.04 lies strictly between them.
  EXPECT_NEAR(depthAhead(0.025f, 640, 360), 0, 1e-5);
  EXPECT_NEAR(depthAhead(420, 640, 360), 1, 1e-4);
  const float close = depthAhead(0.04f, 640, 360);
  EXPECT_GT(close, 0) << "a card just beyond the near plane lies inside the graphics' depth range";
  EXPECT_LT(close, 1);
  const Matrix4 wide = clonesViewProjection({0, 8, 0}, {0, 0, 1}, 640, 360);
  // 0.5235988 rad is 30°, half of 60°, so |m(0,0)| = 1/tan 30° ≈ 1.732.
  EXPECT_NEAR(std::fabs(wide.at(0, 0)), 1 / std::tan(0.5235988f), 1e-4) << "sixty degrees across";
  const Matrix4 flat = clonesViewProjection({0, 8, 0}, {0, 0, 1}, 640, 0);
  // With a height of 0, the horizontal and vertical scales match, as for an aspect of 1.
  EXPECT_NEAR(std::fabs(flat.at(0, 0)), flat.at(1, 1), 1e-5) << "a height of 0 is taken as a square picture";
}

TEST(ClonesEffect, TheAnvilTumblesAboutAFixedAxisFromItsStartingTurn) {
  const ClonesTumble start = clonesTumble(12.345, 0);
  const ClonesTumble later = clonesTumble(12.345, 0.8);
  // The spin's length is 1.5, and the same spin divided by 1.5 gives the axis below.
  EXPECT_NEAR(std::hypot(later.spin.x, later.spin.y, later.spin.z), 1.5, 1e-5);
  for (const ClonesTumble* tumble : {&start, &later}) {
    const Vec3f* a = tumble->axes;
    for (int i = 0; i < 3; ++i) {
      // Each axis has unit length. Each is also at right angles to the next, and (i + 1) mod 3
      // covers all three pairs.
      EXPECT_NEAR(a[i].x * a[i].x + a[i].y * a[i].y + a[i].z * a[i].z, 1, 1e-5);
      const Vec3f& b = a[(i + 1) % 3];
      EXPECT_NEAR(a[i].x * b.x + a[i].y * b.y + a[i].z * b.z, 0, 1e-5);
    }
  }
  // Turning about the spin's own axis leaves that axis where it was.
  const Vec3f axis{later.spin.x / 1.5f, later.spin.y / 1.5f, later.spin.z / 1.5f};
  const auto turned = [&](const ClonesTumble& t, int i) {
    return t.axes[i].x * axis.x + t.axes[i].y * axis.y + t.axes[i].z * axis.z;
  };
  // Each axis's component along the spin axis stays the same from time 0 to 0.8.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(turned(start, i), turned(later, i), 1e-5);
  // A different first argument gives a different starting turn.
  const ClonesTumble other = clonesTumble(40.0, 0);
  EXPECT_GT(std::fabs(other.axes[0].x - start.axes[0].x) + std::fabs(other.axes[1].y - start.axes[1].y), 1e-3)
      << "each throw starts from its own turn";
}

TEST(ClonesEffect, EachThrownThingRollsBouncesAndGripsByItsKind) {
  struct Row {
    int kind;
    float roll;
    float restitution;
    float friction;
    bool anvilMesh;
  };
  const Row rows[] = {{0, 6, 0.8f, 0.3f, false}, {1, 6, 0.2f, 0.6f, false}, {2, 6, 0.75f, 0.6f, false},
                      {3, 0, 0.05f, 0.6f, true},  {4, 6, 0.55f, 0.6f, false}, {9, 6, 0.8f, 0.6f, false}};
  for (const Row& row : rows) {
    const ClonesSlot slot = clonesBallSlot(row.kind);
    EXPECT_EQ(slot.rollSpeed, row.roll) << row.kind;
    EXPECT_EQ(slot.restitution, row.restitution) << row.kind;
    EXPECT_EQ(slot.friction, row.friction) << row.kind;
    EXPECT_EQ(slot.mesh == &clonesAnvilMesh(), row.anvilMesh) << row.kind;
    EXPECT_EQ(slot.material, static_cast<float>(row.kind + 1));
  }
  const ClonesSlot stone = clonesStoneSlot();
  EXPECT_EQ(stone.mesh, &clonesStoneMesh());
  // The stone has its own mesh, a roll speed of 9 and material 0, below every thrown kind's
  // material.
  EXPECT_EQ(stone.rollSpeed, 9);
  EXPECT_EQ(stone.material, 0);
}

TEST(ClonesEffect, WithoutARenderDeviceThePlaceDoesNotOpen) {
  ClonesEffect place;
  // A default context carries no render device, so create fails and no mode name is set.
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(place.modeName(), nullptr);
}

}  // namespace
}  // namespace lum
