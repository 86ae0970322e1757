#pragma once
// The Clothesline's three environment settings: parts of the scene left out (LUM_LINE_SKIP), a larger flier
// sent over and over (LUM_LINE_FLIER) and the clouds' starting phase (LUM_CLOUD_PHASE).
#include <cstdint>
#include <string_view>

namespace lum {

// The parts of the scene LUM_LINE_SKIP can leave out, by their bit.
enum ClotheslineSkip : std::uint32_t {
  kSkipSky = 0x1,
  kSkipStreaks = 0x2,
  kSkipClouds = 0x4,
  kSkipGround = 0x8,
  kSkipGrass = 0x10,
  kSkipTimbers = 0x20,
  kSkipCloth = 0x40,
  kSkipSolver = 0x80,
  kSkipShadowPass = 0x100,
  kSkipShadowLookup = 0x200,
};

struct ClotheslineSettings {
  std::uint32_t lineSkip = 0;
  std::uint32_t forcedFlier = 0;  // 0 none, 1 witch, 2 hawk
  double cloudPhase = 0.0;
};

// The mask of a comma-separated list of words; each word must stand exactly as written, between commas.
std::uint32_t clotheslineSkipMask(std::string_view words);
// "witch" gives 1, "hawk" 2, anything else 0.
std::uint32_t clotheslineFlierKind(std::string_view name);
// The decimal number the text begins with (what follows it is ignored); 0 when it begins with no number or the
// number is not finite.
double clotheslineCloudPhase(const char* text);

// Reads the three variables once, printing a line with `tag` for each of the first two that is set.
ClotheslineSettings readClotheslineSettings(const char* tag);

}  // namespace lum
