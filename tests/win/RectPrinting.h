#pragma once
// Rectangles shown as {left, top, right, bottom} in test failures.
#include <ostream>

#include "os/ScreenRect.h"

namespace lum::os {

inline void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace lum::os
