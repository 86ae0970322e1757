/*
 * Puts shouted words into the oldest of four slots at a free screen place chosen by the hit's
 * side, and builds the American's five story values as eased ramps and bumps over its bout's
 * beats. A place stays taken for kFortressWordShown seconds after its word is shown, and each
 * accepted or rejected call with words still advances the counter.
 */
#include "places/vol3/cheese/FortressWords.h"

#include <algorithm>
#include <cmath>

#include "places/vol3/cheese/FortressAim.h"

namespace lum {
namespace {

// Smoothstep of t clamped to 0..1, so 0.5 gives 0.5 and anything past 1 gives 1.
float smooth(double t) {
  const double s = std::clamp(t, 0.0, 1.0);
  return float(s * s * (3 - 2 * s));
}

}  // namespace

bool FortressWords::busy(std::uint32_t position, double now) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const FortressWordSlot& slot) {
    // Empty slots (word -1) never count, so places start free.
    return slot.word >= 0 && slot.position == position && now - slot.shown < kFortressWordShown;
  });
}

bool FortressWords::putUp(std::uint32_t cheese, std::uint32_t words, float x, double now, std::int32_t fixedWord) {
  if (words == 0) return false;
  // Taken before any place is checked, so a call refused for busy places still moves the counter
  // on.
  const std::uint32_t c = counter_++;
  const std::uint32_t p = x >= 0 ? 1u : 0u;
  // Places 0 and 2 sit left and 1 and 3 right: a left hit tries 0, 2, 1, 3 and a right hit tries
  // 1, 3, 2, 0, its own side first.
  const std::array<std::uint32_t, 4> tries = {p, p | 2u, p + 1, x < 0 ? 3u : 0u};
  const auto free = std::find_if(tries.begin(), tries.end(), [&](std::uint32_t t) { return !busy(t, now); });
  if (free == tries.end()) return false;
  // The slot shown longest ago is reused; unused slots keep shown at -100, so they fill first.
  FortressWordSlot& slot = *std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
    return a.shown < b.shown;
  });
  const std::uint32_t base = c * 0x9E3779B1u;
  // Wraps by the word count, so a fixed word 7 of a cheese with 5 words shows word 2.
  slot.word = std::int32_t((fixedWord >= 0 ? std::uint32_t(fixedWord) : c) % words);
  slot.cheese = cheese;
  slot.position = *free;
  slot.style = std::uint32_t(std::floor(fortressDraw(base, 84) * 5)) % 5;
  slot.offset = {kPlaces[*free][0] + 0.06f * (fortressDraw(base, 81) - 0.5f),
                 kPlaces[*free][1] + 0.06f * (fortressDraw(base, 82) - 0.5f)};
  const float tilt = 0.1f + 0.22f * fortressDraw(base, 83);
  // Places 0 and 2 lean the other way from 1 and 3.
  slot.tilt = *free == 0 || *free == 2 ? -tilt : tilt;
  slot.shown = now;
  return true;
}

std::array<float, 5> fortressStory(double x) {
  if (x <= 0) return {};
  const auto s = [](double t) { return double(smooth(t)); };
  // Two bumps share the third value: up over beats 3 to 4.5 and down over 6 to 7.5, then up over
  // 18.5 to 20 and down over 21.5 to 23. At x = 10 the values are 1, about 0.65, 0, 0.5 and 0.
  const double third = std::max(s((x - 18.5) / 1.5) * (1 - s((x - 21.5) / 1.5)), (1 - s((x - 6) / 1.5)) * s((x - 3) / 1.5));
  return {smooth(x / 4), smooth((x - 4) / 10), float(third), float((1 - s((x - 16) / 2)) * s((x - 9) / 2)),
          smooth((x - 23) / 4)};
}

}  // namespace lum
