// The covered-screen rectangles read from their text: clamped corners, dropped entries and the cap of eight.
#include "places/vol5/CoveredRects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum {
namespace {

// Corners in the order parseCoveredRects stores them: rects[r][0] to rects[r][3] are x0, y0, x1,
// y1.
struct Rect {
  double x0, y0, x1, y1;
};

TEST(CoveredRects, TextsGiveTheirRectangles) {
  struct Case {
    std::string text;
    std::vector<Rect> rects;
  };
  std::string ten;
  // The ten entries have y0 running 0, 0.1 … 0.9, written with std::to_string's six decimals; only
  // the first eight are expected back.
  for (int i = 0; i < 10; ++i) ten += "0," + std::to_string(i * 0.1) + ",1,1;";
  // Cases: corners outside 0..1 clamp, a zero-width or three-number entry is dropped, a trailing
  // semicolon is harmless, junk after a number and a fifth number are ignored, while an empty
  // entry, x1 below x0 and nan are dropped.
  const Case cases[] = {
      {"0.25,0.25,0.75,0.75", {{0.25, 0.25, 0.75, 0.75}}},
      {"-1,-1,2,2", {{0, 0, 1, 1}}},
      {"0.5,0,0.5,1", {}},
      {"0.1,0.1,0.2", {}},
      {"a,0,1,1", {}},
      {"0,0,1,1;", {{0, 0, 1, 1}}},
      {"0,0,0.5,0.25;0.6,0.7,1,1", {{0, 0, 0.5, 0.25}, {0.6, 0.7, 1, 1}}},
      {" 0.1x, 0.2 ,0.3junk,0.4,9;;0.2,0.2,0.1,0.9;nan,0,1,1", {{0.1, 0.2, 0.3, 0.4}}},
      {"", {}},
      {ten, {{0, 0, 1, 1}, {0, 0.1, 1, 1}, {0, 0.2, 1, 1}, {0, 0.3, 1, 1}, {0, 0.4, 1, 1}, {0, 0.5, 1, 1},
             {0, 0.6, 1, 1}, {0, 0.7, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CoveredRects list = parseCoveredRects(c.text);
    ASSERT_EQ(list.count, c.rects.size());
    // Every one of the kMost slots is checked, so slots past count must be left as all zeros.
    for (std::size_t r = 0; r < CoveredRects::kMost; ++r) {
      const Rect wanted = r < c.rects.size() ? c.rects[r] : Rect{0, 0, 0, 0};
      EXPECT_DOUBLE_EQ(list.rects[r][0], wanted.x0) << r;
      EXPECT_DOUBLE_EQ(list.rects[r][1], wanted.y0) << r;
      EXPECT_DOUBLE_EQ(list.rects[r][2], wanted.x1) << r;
      EXPECT_DOUBLE_EQ(list.rects[r][3], wanted.y1) << r;
    }
  }
}

}  // namespace
}  // namespace lum
