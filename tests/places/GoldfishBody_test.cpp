// A goldfish's spine, body and fins: the spine never stretches however it bends, the skin's normals face out,
// the meshes keep the sizes and index lists the traced scene was given, and the fins hang right and never tear.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol1/aquarium/GoldfishBody.h"
#include "places/vol1/aquarium/GoldfishFins.h"
#include "places/vol1/aquarium/GoldfishSchool.h"

namespace lum {
namespace {

TankVec at(const RayVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
TankVec normalOf(const RayVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

Goldfish fishWith(float bend, float dartTimer, float tailPhase) {
  Goldfish fish;
  fish.length = 0.08f;
  fish.tailLength = 0.06f;
  fish.hump = 0.5f;
  fish.cruisingSpeed = 0.045f;
  fish.bend = bend;
  fish.dartTimer = dartTimer;
  fish.tailPhase = tailPhase;
  fish.position = {0.2f, 0.25f, -0.3f};
  fish.forward = normalisedOr({1, 0.2f, -0.4f}, {1, 0, 0});
  fish.up = normalisedOr(cross(cross(fish.forward, {0, 1, 0}), fish.forward), {0, 1, 0});
  goldfishSpine(fish);
  goldfishBody(fish);
  goldfishFinRays(fish);
  goldfishFins(fish, 0, true);
  goldfishFinVertices(fish);
  return fish;
}

struct Shape {
  float bend, dartTimer, tailPhase;
};
const Shape kShapes[] = {{0, -1, 0}, {0.9f, -1, 1}, {-0.9f, -1, 4}, {0.3f, 0.06f, 2}, {-0.5f, 0.3f, 5.5f}};

TEST(GoldfishBody, TheSpineBendsWithoutStretching) {
  for (const Shape& s : kShapes) {
    const Goldfish fish = fishWith(s.bend, s.dartTimer, s.tailPhase);
    for (int j = 1; j < kSpinePoints; ++j)
      ASSERT_NEAR(length(fish.spine.points[j] - fish.spine.points[j - 1]), fish.length / 64, 1e-6f)
          << "bend " << s.bend << " point " << j;
    EXPECT_NEAR(fish.spine.points[26].x, fish.length * (0.4f - 26.0f / 64), 1e-7f) << "the middle stays put";
    const SpineSample snout = sampleSpine(fish.spine, -1), tail = sampleSpine(fish.spine, 2);
    EXPECT_NEAR(length(snout.position - fish.spine.points[0]), 0, 1e-7f);
    EXPECT_NEAR(length(tail.position - fish.spine.points[64]), 0, 1e-7f);
    EXPECT_NEAR(length(tail.side), 1, 1e-6f);
  }
  // A bend curves the body to one side, the opposite bend to the other.
  const float left = fishWith(0.9f, -1, 0).spine.points[64].z, right = fishWith(-0.9f, -1, 0).spine.points[64].z;
  EXPECT_GT(left - right, 0.01f);
}

TEST(GoldfishBody, TheSkinKeepsItsSizeAndFacesOut) {
  const auto indices = GoldfishSchool::bodyIndices();
  ASSERT_EQ(indices.size(), 3780u);
  for (std::uint32_t i : indices) ASSERT_LT(i, static_cast<std::uint32_t>(kGoldfishBodyVertices));
  for (const Shape& s : kShapes) {
    const Goldfish fish = fishWith(s.bend, s.dartTimer, s.tailPhase);
    ASSERT_EQ(fish.bodyVertices.size(), static_cast<std::size_t>(kGoldfishBodyVertices));
    for (int k = 1; k < 26; ++k)
      for (int m = 0; m < 20; ++m) {
        const RayVertex& v = fish.bodyVertices[static_cast<std::size_t>(1 + 20 * k + m)];
        const TankVec centre = sampleSpine(fish.spine, v.u).position;
        ASSERT_GE(dot(normalOf(v), at(v) - centre), 0) << "ring " << k << " point " << m;
        ASSERT_NEAR(length(normalOf(v)), 1, 1e-5f);
      }
    for (int m = 0; m < 20; ++m) {
      const RayVertex& v = fish.bodyVertices[static_cast<std::size_t>(1 + m)];
      EXPECT_NEAR(length(at(v) - fish.spine.points[0]), 0, 1e-7f) << "ring 0 sits on the snout";
      EXPECT_EQ(normalOf(v).x, 1.0f);
    }
    for (std::size_t i = 0; i < fish.bodyVertices.size(); ++i) {
      const float u = fish.bodyVertices[i].u;
      if (i >= 522) ASSERT_LE(u, -1.0f) << i;
      else ASSERT_TRUE(u >= 0 && u <= 1) << i;
    }
  }
  // The tail stalk keeps a quarter of the body's size.
  EXPECT_NEAR(goldfishProfile(1), 0.24f, 1e-6f);
  EXPECT_NEAR(goldfishProfile(0.38f), 1, 1e-6f);
  EXPECT_EQ(goldfishProfile(0), 0);
}

TEST(GoldfishBody, TheEyesSitOnTheHeadFacingOutward) {
  const Goldfish fish = fishWith(0, -1, 0);
  for (std::uint32_t pole : {522u, 583u}) {
    const RayVertex& v = fish.bodyVertices[pole];
    EXPECT_EQ(v.u, -1.0f);
    EXPECT_GT(at(v).x, 0.2f * fish.length) << "near the snout";
    EXPECT_NEAR(std::fabs(normalOf(v).z), 1.0f / std::sqrt(1.1225f), 0.03f) << "turned to the side";
  }
  EXPECT_LT(at(fish.bodyVertices[522]).z * at(fish.bodyVertices[583]).z, 0) << "one on each side";
}

TEST(GoldfishFins, TheMeshHasEveryFinAsItsOwnSurface) {
  const Goldfish fish = fishWith(0.2f, -1, 1);
  ASSERT_EQ(fish.finVertices.size(), static_cast<std::size_t>(kGoldfishFinPoints));
  const auto indices = GoldfishSchool::finIndices();
  ASSERT_EQ(indices.size(), 622u * 3u);
  int rays[9] = {};
  for (const FinRay& ray : fish.finRays) ++rays[ray.finGroup];
  EXPECT_EQ((std::vector<int>(rays, rays + 9)), (std::vector<int>{11, 11, 8, 5, 5, 5, 5, 5, 5}));
  // No triangle joins two fins: its corners share a v's integer part and lie on neighbouring rays.
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    const float fin = std::floor(fish.finVertices[indices[t]].v);
    for (int c = 1; c < 3; ++c) ASSERT_EQ(std::floor(fish.finVertices[indices[t + c]].v), fin) << t;
  }
  for (const RayVertex& v : fish.finVertices) {
    ASSERT_GE(v.v, 0);
    ASSERT_LT(v.v, 5);
    ASSERT_LT(v.v - std::floor(v.v), 0.999f + 1e-6f);
  }
  // The tail's roots hang at the tail's base, its tips behind it.
  const FinRay& tail = fish.finRays[5];
  EXPECT_LT(fish.finVertices[static_cast<std::size_t>(tail.firstPoint + 9)].position[0],
            fish.finVertices[static_cast<std::size_t>(tail.firstPoint)].position[0] - 0.5f * tail.length);
}

TEST(GoldfishFins, SimulatedRaysTrailButNeverTear) {
  Goldfish fish = fishWith(0, -1, 0);
  // The fish jumps and turns hard every frame; the points lag behind their rest places.
  float farthest = 0;
  for (int frame = 0; frame < 40; ++frame) {
    fish.position = fish.position + TankVec{frame % 2 == 0 ? 0.05f : -0.03f, 0.01f, 0};
    fish.forward = turnedAboutVertical(fish.forward, 0.4f);
    goldfishSpine(fish);
    goldfishFins(fish, 1.0f / 60, false);
    for (const FinRay& ray : fish.finRays)
      for (int i = 1; i < ray.points; ++i) {
        const auto k = static_cast<std::size_t>(ray.firstPoint + i);
        const float away = length(fish.finPositions[k] - fish.finRest[k]);
        const float reach = 0.7f * static_cast<float>(i) * ray.length / static_cast<float>(ray.points - 1);
        ASSERT_LE(away, reach * 1.0001f + 1e-7f) << frame;
        farthest = std::max(farthest, away / reach);
        // The shown chain keeps the ray's length.
        ASSERT_NEAR(length(fish.finShown[k] - fish.finShown[k - 1]),
                    ray.length / static_cast<float>(ray.points - 1), 1e-5f);
      }
  }
  EXPECT_GT(farthest, 0.5f) << "the fins do trail";
  // Held still, the fins settle onto their rest places.
  for (int frame = 0; frame < 240; ++frame) goldfishFins(fish, 1.0f / 60, false);
  for (std::size_t k = 0; k < fish.finPositions.size(); ++k)
    ASSERT_NEAR(length(fish.finPositions[k] - fish.finRest[k]), 0, 1e-4f) << k;
}

}  // namespace
}  // namespace lum
