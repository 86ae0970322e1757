#pragma once
// The window of the sky's streak picture: the part of cloud layer A's coordinates that the picture holds. The
// streaks are baked again only when the view's rays reach outside it, which happens when the clouds have
// drifted far enough or the picture's shape has changed.
#include <array>

namespace lum {

struct ClotheslineStreakWindow {
  std::array<float, 4> window{};  // lower corner (u, v), width, height; width 0 before the first placing
  double base = 0.0;              // the cloud phase whose drift the picture was baked with
};

// The smallest box (u low, v low, u high, v high) of layer A's coordinates holding every view ray's hit for a
// picture of `aspect` at the layer phase `phase`.
std::array<double, 4> streakViewBox(float aspect, double phase);

// Keeps the window when the view at the previous refresh's layer phase `layerPhase` lies inside it; otherwise
// places it anew round the view, reaching a third of its size further downwind, with the base of `cloudPhase`,
// and answers true: the streaks must be baked.
bool placeStreakWindow(ClotheslineStreakWindow& streaks, float aspect, double layerPhase, double cloudPhase);

}  // namespace lum
