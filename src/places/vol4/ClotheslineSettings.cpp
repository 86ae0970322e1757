/*
 * Turns three environment variables into the Clothesline's settings: a comma list of part names
 * into a skip bitmask, a flier name into its kind, and a leading number into the clouds' starting
 * phase. readClotheslineSettings runs the three parsers and logs the first two when they are set.
 */
#include "places/vol4/ClotheslineSettings.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "os/Log.h"

namespace lum {

namespace {

struct SkipWord {
  std::string_view word;
  std::uint32_t bit;
};

constexpr std::array<SkipWord, 10> kSkipWords = {{
    {"sky", kSkipSky},
    {"streaks", kSkipStreaks},
    {"clouds", kSkipClouds},
    {"ground", kSkipGround},
    {"grass", kSkipGrass},
    {"timbers", kSkipTimbers},
    {"cloth", kSkipCloth},
    {"solver", kSkipSolver},
    {"shadowpass", kSkipShadowPass},
    {"shadowlookup", kSkipShadowLookup},
}};

}  // namespace

std::uint32_t clotheslineSkipMask(std::string_view words) {
  // Commas on both ends let every word, the first and last included, be matched as ",word,". For
  // example, "grass,cloth" gives 0x10 | 0x40 = 0x50, while "grasses" or " grass" with a space
  // match nothing, and an empty list gives 0.
  const std::string fenced = "," + std::string(words) + ",";
  std::uint32_t mask = 0;
  for (const SkipWord& skip : kSkipWords) {
    if (fenced.find("," + std::string(skip.word) + ",") != std::string::npos) mask |= skip.bit;
  }
  return mask;
}

std::uint32_t clotheslineFlierKind(std::string_view name) {
  if (name == "witch") return 1;
  if (name == "hawk") return 2;
  return 0;
}

double clotheslineCloudPhase(const char* text) {
  if (text == nullptr) return 0.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // An end left at text means strtod read no number, so "12.5x" gives 12.5, while "x" or "inf"
  // gives 0.
  return end != text && std::isfinite(value) ? value : 0.0;
}

ClotheslineSettings readClotheslineSettings(const char* tag) {
  ClotheslineSettings settings;
  if (const char* skip = std::getenv("LUM_LINE_SKIP")) {
    settings.lineSkip = clotheslineSkipMask(skip);
    logOut("%s: LUM_LINE_SKIP=%s, leaving out 0x%x.\n", tag, skip, settings.lineSkip);
  }
  if (const char* flier = std::getenv("LUM_LINE_FLIER")) {
    settings.forcedFlier = clotheslineFlierKind(flier);
    logOut("%s: LUM_LINE_FLIER=%s, flying it over and over.\n", tag, flier);
  }
  settings.cloudPhase = clotheslineCloudPhase(std::getenv("LUM_CLOUD_PHASE"));
  return settings;
}

}  // namespace lum
