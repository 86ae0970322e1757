// The herd's rectangle on the picture (padded, clamped, never collapsed to nothing), the locks drawn at a detail,
// and the locks as one list of triangles.
#include "places/vol2/camping/CampingHerd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace lum {
namespace {

TEST(CampingHerd, TheRectanglePadsClampsAndNeverCollapses) {
  struct Case {
    const char* name;
    std::array<float, 8> corners;
    CampingHerdRect rect;
  };
  const Case cases[] = {
      {"two cows inside", {50.2f, 60.5f, 90.0f, 100.0f, 200.0f, 55.0f, 250.7f, 120.0f}, {46, 51, 209, 73}},
      {"past every edge", {-30, -10, 100, 90, 200, 80, 400, 300}, {0, 0, 320, 180}},
      {"collapsed to a column", {400, 50, -5, 60, 400, 50, -5, 60}, {316, 46, 1, 18}},
  };
  for (const Case& c : cases) {
    const CampingHerdRect rect = CampingHerd::rectangleOf(c.corners, 320, 180);
    EXPECT_EQ(rect.x0, c.rect.x0) << c.name;
    EXPECT_EQ(rect.y0, c.rect.y0) << c.name;
    EXPECT_EQ(rect.width, c.rect.width) << c.name;
    EXPECT_EQ(rect.height, c.rect.height) << c.name;
  }
  struct Detail {
    std::uint32_t kept;
    float detail;
    std::uint32_t drawn;
  };
  for (const Detail d : {Detail{9000, 0.0f, 1}, Detail{9000, 1.0f, 9000}, Detail{9000, 0.5f, 4500}, Detail{3, 0.1f, 1}}) {
    EXPECT_EQ(CampingHerd::locksDrawn(d.kept, d.detail), d.drawn) << d.kept << " " << d.detail;
  }
}

// A list drawn in one call must give each lock its own strip's triangles and never a triangle joining two locks.
TEST(CampingHerd, TheLockListHoldsEachStripsTrianglesAndJoinsNoLocks) {
  struct Case {
    std::uint32_t locks, perLock;
  };
  for (const Case c : {Case{1, 14}, Case{3, 8}, Case{2, 4}}) {
    const std::vector<std::uint32_t> indices = CampingHerd::lockListIndices(c.locks, c.perLock);
    ASSERT_EQ(indices.size(), std::size_t{c.locks} * (c.perLock - 2) * 3) << c.perLock;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
      const std::uint32_t lock = indices[t] / c.perLock;
      EXPECT_EQ(indices[t + 1] / c.perLock, lock) << c.perLock << " triangle " << t / 3;
      EXPECT_EQ(indices[t + 2] / c.perLock, lock) << c.perLock << " triangle " << t / 3;
    }
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), c.locks * c.perLock - 1) << c.perLock;
  }
  // The strip's own order: (0, 1, 2), then (2, 1, 3), each step on from the last.
  const std::vector<std::uint32_t> two = CampingHerd::lockListIndices(2, 4);
  EXPECT_EQ(two, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
  EXPECT_TRUE(CampingHerd::lockListIndices(5, 2).empty());
}

}  // namespace
}  // namespace lum
