#pragma once
// The Clothesline's scene block: 121 rows of four floats that every shader of the place reads (the camera, the
// sun and its shadow projection, the T-posts and the ropes, the wind and the gust, the marks on the ground, the
// windmill, the weathervane, the curtain, the grass's sway, the look constants and the two cloud layers).
#include <array>
#include <cstdint>

#include "places/vol4/ClotheslineModel.h"
#include "places/vol4/ClotheslineStreaks.h"

namespace lum {

inline constexpr std::size_t kClotheslineSceneRows = 121;
using ClotheslineSceneBlock = std::array<float, kClotheslineSceneRows * 4>;
static_assert(sizeof(ClotheslineSceneBlock) == 1936);

// Where things sit in the block, by row.
namespace clothesline_rows {
inline constexpr std::size_t kViewProjection = 0;
inline constexpr std::size_t kEye = 4;
inline constexpr std::size_t kSun = 5;
inline constexpr std::size_t kRopeEnds = 6;
inline constexpr std::size_t kTimber = 10;
inline constexpr std::size_t kRight = 42;
inline constexpr std::size_t kWind = 51;
inline constexpr std::size_t kGust = 52;
inline constexpr std::size_t kGustVelocity = 53;
inline constexpr std::size_t kSwitches = 55;
inline constexpr std::size_t kStreakWindow = 56;
inline constexpr std::size_t kCloudLayerA = 81;
inline constexpr std::size_t kCloudLayerB = 101;
inline constexpr std::size_t kCloudLayerRows = 20;
}  // namespace clothesline_rows

// What a refresh reads besides the model.
struct ClotheslineView {
  float aspect = 16.0f / 9.0f;
  std::uint32_t lineSkip = 0;
  bool clothMade = false;  // without a cloth the gust rows keep what they held
};

// Fills the block for a picture of `view.aspect`, moving the streak picture's window when the view has left
// it. True when the streaks must be baked again.
bool fillClotheslineScene(ClotheslineSceneBlock& block, const ClotheslineModel& model, const ClotheslineView& view,
                          ClotheslineStreakWindow& streaks);

}  // namespace lum
