#pragma once
// Rectangles of the picture that something else covers, which the formation's fragment functions are told of
// each frame: taken once per process from `LUM_COVERED` ("x0,y0,x1,y1;…" as fractions of the picture), at most
// eight.
#include <cstdint>
#include <string_view>

namespace lum {

struct CoveredRects {
  static constexpr std::uint64_t kMost = 8;
  double rects[kMost][4] = {};  // x0, y0, x1, y1 with 0 <= x0 < x1 <= 1 and 0 <= y0 < y1 <= 1
  std::uint64_t count = 0;
};

// The list `LUM_COVERED` names, read and parsed the first time it is asked for; empty when unset or empty.
CoveredRects coveredRects();

// Entries separated by ";", each four numbers separated by ","; entries with fewer than four numbers, or whose
// clamped corners do not enclose a rectangle, are dropped; text after the eighth kept rectangle is ignored.
CoveredRects parseCoveredRects(std::string_view text);

}  // namespace lum
