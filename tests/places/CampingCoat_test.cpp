// The cows' coat on the processor: the running coated area a triangle, and locks scattered by area from a fixed
// seed, never on a triangle without coat.
#include "places/vol2/camping/CampingCoat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lum {
namespace {

CampingCowPoint point(float x, float y, float z, float coat) {
  CampingCowPoint p;
  p.position[0] = x;
  p.position[1] = y;
  p.position[2] = z;
  p.coat = coat;
  return p;
}

// Three triangles side by side along x: a coated one of area 0.5 from x 0 to 1, a bare one from x 2 to 3 (its
// one point of coat 0.001 is not coat), and a coated one of area 2 from x 4 to 6.
struct Hide {
  std::vector<CampingCowPoint> points{point(0, 0, 0, 1),    point(1, 0, 0, 0),    point(0, 1, 0, 0),
                                      point(2, 0, 0, 0.001f), point(3, 0, 0, 0), point(2, 1, 0, 0),
                                      point(4, 0, 0, 0),    point(6, 0, 0, 0.5f), point(4, 0, 2, 0)};
  std::vector<std::uint32_t> corners{0, 1, 2, 3, 4, 5, 6, 7, 8};
};

TEST(CampingCoat, TheRunningAreaCountsOnlyCoatedTrianglesButGivesEachAnEntry) {
  const Hide hide;
  const std::vector<double> running = CampingCoat::runningArea(hide.points, hide.corners);
  ASSERT_EQ(running.size(), 3u);
  EXPECT_DOUBLE_EQ(running[0], 0.5);
  EXPECT_DOUBLE_EQ(running[1], 0.5);
  EXPECT_DOUBLE_EQ(running[2], 2.5);
  std::vector<std::uint32_t> ragged = hide.corners;
  ragged.push_back(0);
  EXPECT_EQ(CampingCoat::runningArea(hide.points, ragged).size(), 3u) << "a corner left over makes no triangle";
}

TEST(CampingCoat, LocksFallOnCoatedTrianglesByTheirAreaTheSameEveryBuild) {
  const Hide hide;
  const std::vector<double> running = CampingCoat::runningArea(hide.points, hide.corners);
  const std::vector<CampingCowPoint> locks = CampingCoat::scatter(hide.points, hide.corners, running, 2000);
  ASSERT_EQ(locks.size(), 2000u);
  int first = 0, last = 0;
  for (const CampingCowPoint& lock : locks) {
    const float x = lock.position[0], y = lock.position[1], z = lock.position[2];
    EXPECT_FALSE(x > 1.5f && x < 3.5f) << "no lock on the bare triangle";
    if (x <= 1.0f) {
      ++first;
      EXPECT_LE(x + y, 1.0f + 1e-6f);
      EXPECT_EQ(z, 0.0f);
    } else {
      ++last;
      EXPECT_GE(x, 4.0f);
      EXPECT_LE((x - 4.0f) / 2.0f + z / 2.0f, 1.0f + 1e-6f) << "inside its triangle";
    }
    EXPECT_EQ(lock.coat, 0.0f);
  }
  EXPECT_NEAR(first / 2000.0, 0.2, 0.03);
  EXPECT_NEAR(last / 2000.0, 0.8, 0.03);
  const std::vector<CampingCowPoint> again = CampingCoat::scatter(hide.points, hide.corners, running, 2000);
  EXPECT_EQ(std::memcmp(again.data(), locks.data(), locks.size() * sizeof(CampingCowPoint)), 0);
}

}  // namespace
}  // namespace lum
