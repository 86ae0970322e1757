#pragma once
// The hearth's tiers and the blocks its passes read: the view of the room, the flames and the compose draw, the
// view of the spark draw and the spark kernel's parameters, as little-endian floats at fixed offsets.
#include <array>
#include <cstddef>
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

enum class WoodFireTier : std::int32_t { lower = 0, finer = 1 };

// A tier's gas grid, cell, spark count, the most pixels its flames are marched into and the length of a step of
// that march; the march reaches as far at any step.
struct WoodFireTierShape {
  std::array<std::uint32_t, 3> grid{};
  float cell = 0;
  std::uint32_t sparks = 0;
  double flamePixels = 0;
  float marchStep = 0.012f;
};

// How far into the gas box the flames are marched, whatever the step.
constexpr float kWoodFireMarchReach = 1.44f;

constexpr std::array<WoodFireTierShape, 2> kWoodFireTiers{
    {{{112, 80, 72}, 0.0063f, 1024, 1'166'400}, {{160, 114, 103}, 0.0044f, 4096, 3'686'400}}};

// On a device that draws with the processor both tiers are this one: the same box in a nineteenth of the lower
// tier's cells (each 8/3 as wide), a quarter of its sparks, the flames marched at most 416 by 234 in steps 8/3 as
// long, as many to a cell as the lower tier takes. The detail noise still breaks the flames into tongues finer
// than a cell, so the fire keeps its shape while the processor steps its gas and marches its flames at under
// half the cost.
constexpr WoodFireTierShape kWoodFireProcessorTier{{42, 30, 27}, 0.0168f, 256, 97'344, 0.032f};
// The extra steps each of the first frames runs on the processor, a tenth of a graphics card's.
constexpr std::int32_t kWoodFireProcessorWarmSteps = 6;

// The tiers a hearth opened on this device burns at: its own, or the processor's tier for both.
std::array<WoodFireTierShape, 2> woodFireTiersFor(const std::array<WoodFireTierShape, 2>& own, bool processor);

// The steps the flames' march takes at most through the gas box of a tier.
float woodFireMarchSteps(const WoodFireTierShape& shape);

// The size the flames are marched at for a drawn picture: scaled down to the tier's budget, never up.
PixelSize woodFireFlameSize(std::uint32_t width, std::uint32_t height, double flamePixels);

struct WoodFireView {
  std::array<float, 3> eye{0, 0.42f, 1.62f};
  float lens = 0.2752f;
  std::array<float, 3> target{0, 0.273f, 0};
  float aspect = 1;
  float width = 1, height = 1;
  float exposure = 2.2f;
  float marchSteps = 120.0f;
  float fireTime = 0;
  float swell = 0;
  float stepNumber = 0;
  float marchStep = 0.012f;
  std::array<float, 3> boxLow{};
  float heat = 0;
  std::array<float, 3> boxHigh{};
  float smokeShade = 0.25f;
  float afterglow = 0;
  float lean = 0;
  float presence = 0;
  float zero108 = 0;
  float fade = 0;
  std::array<float, 2> zero116{};
  float finer = 0;
};
static_assert(sizeof(WoodFireView) == 128 && offsetof(WoodFireView, fireTime) == 48 &&
              offsetof(WoodFireView, boxLow) == 64 && offsetof(WoodFireView, fade) == 112);

struct WoodFireSparkView {
  std::array<float, 3> eye{0, 0.42f, 1.62f};
  float lens = 0.2752f;
  std::array<float, 3> target{0, 0.273f, 0};
  float aspect = 1;
  float width = 1, height = 1;
  float size = 9.0f;
  float glow = 1.2f;
  float stepSeconds = 0.0033333334f;
  std::array<float, 3> zero{};
};
static_assert(sizeof(WoodFireSparkView) == 64);

struct WoodFireSparkParams {
  float fireTime = 0;
  float steadyShare = 0;
  float breathShare = 0;
  float stepSeconds = 0.0033333334f;
  std::uint32_t count = 0;
  std::uint32_t steps = 0;
  std::array<std::uint32_t, 2> zero{};
  std::array<float, 3> emission{};
  float popShare = 0;
  std::array<float, 3> direction{};
  float popSize = 0;
};
static_assert(sizeof(WoodFireSparkParams) == 64 && offsetof(WoodFireSparkParams, popShare) == 44);

}  // namespace lum
