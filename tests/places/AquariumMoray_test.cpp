// The moray in the tank's pit: its mesh keeps its size and shape, its snaps follow strong kicks at most twice a
// second, its mouth follows the bass against a decaying peak, bad time steps are held, and it only watches fish
// it can turn to.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/aquarium/AquariumMoray.h"

namespace lum {
namespace {

constexpr float kFrame = 1.0f / 60;

TankMusic kickOf(float strength) {
  TankMusic m;
  m.kick = true;
  m.kickStrength = strength;
  return m;
}

// Where the moray's head sits in the tank, give or take, and a point `yaw` radians round from its front.
TankVec aroundHead(const AquariumMoray& moray, float yaw) {
  const TankTransform& t = moray.transform();
  const TankVec head = moray.headPosition() * 1.5f + TankVec{t[3], t[7], t[11]};
  return head + TankVec{std::sin(yaw), 0.05f, std::cos(yaw)} * 0.25f;
}

TEST(AquariumMoray, TheMeshKeepsItsSizeAndStaysWhole) {
  AquariumMoray moray(1);
  const TriangleMesh mesh = moray.mesh();
  ASSERT_EQ(mesh.vertices.size(), kMorayVertices);
  EXPECT_EQ(mesh.indices.size() % 3, 0u);
  std::vector<int> used(kMorayVertices, 0);
  for (std::uint32_t i : mesh.indices) {
    ASSERT_LT(i, kMorayVertices);
    used[i] = 1;
  }
  EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0) << "every vertex belongs to a triangle";
  // Through snaps, yawns and ducks the shape stays finite and about the size of the pit's eel.
  TankMusic music;
  for (int f = 0; f < 60 * 90; ++f) {
    music.kick = f % 40 == 0;
    music.kickStrength = 2;
    music.bassLevel = 0.3f * static_cast<float>(f % 30) / 30;
    moray.update(kFrame, music, f < 60 * 20, {});
    if (f % 97 != 0) continue;
    for (const RayVertex& v : moray.vertices()) {
      ASSERT_TRUE(std::isfinite(v.position[0] + v.position[1] + v.position[2] + v.normal[0])) << f;
      ASSERT_LT(std::hypot(v.position[0], v.position[1], v.position[2]), 0.25f) << f;
    }
  }
  EXPECT_GT(moray.ducks() + moray.yawns(), 0u) << "a quiet minute brings a duck or a yawn";
}

TEST(AquariumMoray, StrongKicksSnapAtMostTwiceASecond) {
  struct Step {
    float kick;  // 0: no kick
    int frames;  // frames to run after it
    std::uint64_t snaps;
  };
  const Step steps[] = {
      {1.29f, 10, 0},  // too weak
      {1.3f, 10, 1},   // snaps
      {3.0f, 10, 1},   // 0.18 s later: too soon
      {3.0f, 50, 1},   // 0.35 s: still too soon
      {1.5f, 60, 2},   // 1.2 s: snaps again
  };
  AquariumMoray moray(1);
  for (const Step& s : steps) {
    moray.update(kFrame, kickOf(s.kick), true, {});
    EXPECT_EQ(moray.snaps(), s.snaps) << s.kick;
    for (int f = 0; f < s.frames; ++f) moray.update(kFrame, TankMusic{}, true, {});
  }
  // A snap opens the jaws further than breathing does.
  AquariumMoray calm(1), snapping(1);
  float calmMost = 0, snapMost = 0;
  for (int f = 0; f < 30; ++f) {
    calm.update(kFrame, TankMusic{}, true, {});
    snapping.update(kFrame, f == 0 ? kickOf(2) : TankMusic{}, true, {});
    calmMost = std::max(calmMost, calm.gape());
    snapMost = std::max(snapMost, snapping.gape());
  }
  EXPECT_GT(snapMost, calmMost + 0.1f);
}

TEST(AquariumMoray, TheBassPeakDecaysToItsFloor) {
  AquariumMoray moray(1);
  TankMusic loud;
  loud.bassLevel = 0.8f;
  moray.update(kFrame, loud, true, {});
  EXPECT_FLOAT_EQ(moray.bassPeak(), 0.8f);
  for (int f = 0; f < 60 * 6; ++f) moray.update(kFrame, TankMusic{}, true, {});
  EXPECT_NEAR(moray.bassPeak(), 0.4f, 0.01f) << "halved in 6 s";
  for (int f = 0; f < 60 * 60; ++f) moray.update(kFrame, TankMusic{}, true, {});
  EXPECT_FLOAT_EQ(moray.bassPeak(), 0.015f);
  EXPECT_LT(moray.gape(), 0.2f) << "silence leaves only breathing";
  TankMusic bad;
  bad.bassLevel = std::nanf("");
  moray.update(kFrame, bad, true, {});
  EXPECT_FLOAT_EQ(moray.bassPeak(), 0.015f);
}

TEST(AquariumMoray, BadTimeStepsAreHeld) {
  struct Case {
    float given, counted;
  };
  const Case cases[] = {{0.5f, 0.1f}, {std::nanf(""), 0}, {-1, 0}, {INFINITY, 0}};
  for (const Case& c : cases) {
    AquariumMoray a(3), b(3);
    for (int f = 0; f < 5; ++f) {
      a.update(c.given, kickOf(2), true, {});
      b.update(c.counted, kickOf(2), true, {});
    }
    const auto va = a.vertices(), vb = b.vertices();
    EXPECT_TRUE(std::equal(va.begin(), va.end(), vb.begin(),
                           [](const RayVertex& x, const RayVertex& y) { return x.position == y.position; }))
        << c.given;
  }
}

TEST(AquariumMoray, ItWatchesOnlyFishItCanTurnTo) {
  AquariumMoray behind(1);
  for (int f = 0; f < 60 * 40; ++f) {
    const TankVec fish[] = {aroundHead(behind, 1.9f), aroundHead(behind, 2.6f), aroundHead(behind, -2.0f)};
    behind.update(kFrame, TankMusic{}, true, fish);
    ASSERT_EQ(behind.watchedFish(), -1) << f;
  }
  AquariumMoray ahead(1);
  bool watched = false;
  for (int f = 0; f < 60 * 40; ++f) {
    const TankVec fish[] = {aroundHead(ahead, 0.35f)};  // within reach, beyond the turn the neck allows
    ahead.update(kFrame, TankMusic{}, true, fish);
    if (ahead.watchedFish() < 0) continue;
    watched = true;
    ASSERT_LE(ahead.gazeTarget().yaw, 0.14005148f + 1e-6f);
  }
  EXPECT_TRUE(watched);
}

}  // namespace
}  // namespace lum
