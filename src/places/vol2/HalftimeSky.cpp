#include "places/vol2/HalftimeSky.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>

namespace lum {
namespace {

struct SkyKey {
  float elevation;
  SkyColour zenith;
  SkyColour horizon;
  SkyColour sunlight;
};

// From deep night through dusk to the high sun; between two rows the colours blend smoothly.
constexpr std::array<SkyKey, 5> kSkyKeys{{
    {-14, {0.004f, 0.005f, 0.008f}, {0.012f, 0.012f, 0.014f}, {0, 0, 0}},
    {-5, {0.02f, 0.026f, 0.06f}, {0.18f, 0.09f, 0.06f}, {0, 0, 0}},
    {1, {0.07f, 0.11f, 0.26f}, {0.9f, 0.45f, 0.22f}, {1.6f, 0.7f, 0.25f}},
    {12, {0.1f, 0.2f, 0.48f}, {0.8f, 0.65f, 0.55f}, {2.6f, 1.9f, 1.2f}},
    {30, {0.1f, 0.24f, 0.6f}, {0.55f, 0.65f, 0.8f}, {3.2f, 3.0f, 2.7f}},
}};

// A known new moon, in wall-clock seconds, and the mean synodic month in days.
constexpr double kNewMoonClock = 947182440;
constexpr double kSynodicDays = 29.530588853;

float smoothstep01(float x) {
  const float t = std::clamp(x, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

SkyColour blend(const SkyColour& from, const SkyColour& to, float t) {
  SkyColour mixed{};
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = from[i] + (to[i] - from[i]) * t;
  return mixed;
}

std::size_t keyRow(float elevation) {
  if (elevation <= kSkyKeys[1].elevation) return 0;
  if (elevation <= kSkyKeys[2].elevation) return 1;
  if (elevation <= kSkyKeys[3].elevation) return 2;
  return 3;
}

void colourSky(SunState& sun) {
  const std::size_t row = keyRow(sun.elevation);
  const SkyKey& from = kSkyKeys[row];
  const SkyKey& to = kSkyKeys[row + 1];
  const float t = smoothstep01((sun.elevation - from.elevation) / (to.elevation - from.elevation));
  sun.zenith = blend(from.zenith, to.zenith, t);
  sun.horizon = blend(from.horizon, to.horizon, t);
  sun.sunlight = blend(from.sunlight, to.sunlight, t);
}

}  // namespace

SunState sunAt(float hour) {
  constexpr float pi = std::numbers::pi_v<float>;
  SunState sun;
  const float h = (hour - 6) * pi / 12;
  sun.elevation = 60 * std::sin(h);
  const float e = sun.elevation * pi / 180;
  // The sun rises in +x, sets in -x and always stands somewhat toward -z, behind the skycam looking toward +z.
  const std::array<float, 3> toward{std::cos(h) * std::cos(e), std::sin(e),
                                    -std::fabs(std::sin(h)) * std::cos(e) - 0.2f};
  const float length = std::hypot(toward[0], toward[1], toward[2]);
  sun.direction = length > 0 ? std::array<float, 3>{toward[0] / length, toward[1] / length, toward[2] / length}
                             : toward;
  sun.floodlights = std::clamp((8 - sun.elevation) / 8, 0.0f, 1.0f);
  sun.night = smoothstep01((-2 - sun.elevation) / 8);
  colourSky(sun);
  return sun;
}

float localHour(double clock) {
  if (!std::isfinite(clock)) return 0;
  const double whole = std::floor(clock);
  const auto seconds = static_cast<std::time_t>(whole);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return 0;
  const double hour = local.tm_hour + local.tm_min / 60.0 + (local.tm_sec + (clock - whole)) / 3600.0;
  // A moment before midnight must not round up to hour 24 as a float.
  return std::min(static_cast<float>(hour), std::nextafter(24.0f, 0.0f));
}

float moonPhase(double clock) {
  const double months = (clock - kNewMoonClock) / 86400.0 / kSynodicDays;
  // Before the known new moon the count is negative; its fraction still runs 0 up to 1.
  const double phase = months - std::floor(months);
  return std::isfinite(phase) ? static_cast<float>(phase) : 0.0f;
}

}  // namespace lum
