#pragma once
// How long a lamp group is traced before it counts as settled (the traced places' settle curve), how far a bake
// has come, and when a window's shape asks for the other picture.
#include <cstdint>

#include "rays/SettleThreshold.h"

namespace lum {

// The threshold LUM_PAINTING_DONE asks for: a whole number from 1 to 100 (more counts as 100) as the percent of
// the settle value; anything else leaves `threshold`.
double doneThreshold(const char* setting, double threshold);

struct BakeState {
  std::uint64_t raysPerPixel = 0;
  double seconds = 0;
  std::uint64_t pending = 0;
};
// The percent of one bake toward settling at threshold `threshold` seconds, with `raysAtMost` rays (0: no limit).
std::int32_t bakePercent(const BakeState& bake, double threshold, std::uint64_t raysAtMost);

// Whether a window of width x height asks to reopen with the other picture, given the one shown.
bool widerPictureWanted(bool widerExists, bool widerShown, bool refusedSince, std::uint32_t width,
                        std::uint32_t height);

}  // namespace lum
