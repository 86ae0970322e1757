/*
 * Named colours built at compile time from 0–255 channel values, each a PapyrusColour that the
 * canvas takes for fills and strokes.
 */
#pragma once
// The papyrus marsh's palette, as the painters mixed it.
#include "painting/PapyrusCanvas.h"

namespace lum {

// Divides each channel by 255: 255 maps to 1.0 and 51 to 0.2; values outside 0–255 are not
// clamped.
constexpr PapyrusColour papyrusColour(int r, int g, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

inline constexpr PapyrusColour kWall = papyrusColour(231, 221, 192);
inline constexpr PapyrusColour kWater = papyrusColour(40, 108, 176);
inline constexpr PapyrusColour kInk = papyrusColour(37, 46, 43);
inline constexpr PapyrusColour kTeal = papyrusColour(56, 166, 160);
inline constexpr PapyrusColour kFoam = papyrusColour(246, 235, 208);
inline constexpr PapyrusColour kReedGreen = papyrusColour(57, 123, 67);
inline constexpr PapyrusColour kLightGreen = papyrusColour(132, 168, 70);
inline constexpr PapyrusColour kOchreRed = papyrusColour(183, 77, 50);
inline constexpr PapyrusColour kGlyph = papyrusColour(76, 81, 73);

}  // namespace lum
