#pragma once
// The backhoe's block of values for its fragment function: 80 groups of four floats filled from the sandpit (the
// view, the arm, the truck, the pour, the flags, the toys, the grains and the 128 sand columns).
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct BackhoeState;

struct BackhoeBlock {
  static constexpr std::size_t kGroups = 80;
  static constexpr std::size_t kFloats = kGroups * 4;
  static constexpr std::size_t kToyPlaces = 10;

  // Fills every group; the pictures' groups get their values without pictures (no picture, aspects 1), which the
  // place overwrites when its slideshow has pictures. `aspect` not finite or not above 0 counts as 1.
  static void fill(const BackhoeState& state, float aspect, std::uint32_t height, std::span<float, kFloats> block);
};

}  // namespace lum
