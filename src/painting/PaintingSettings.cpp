/*
 * Reads the painting's environment variables once into a PaintingSettings, each through a small
 * reader that turns a variable's text into a value or a fallback. Whole numbers go through
 * wholeNumber, which must consume the entire text in base 10, so "12px" or empty text fall to the
 * reader's default. The float readers use strtod directly; sailTurn refuses text with no number,
 * while swingDegrees takes whatever prefix parses. Flags count as set whenever the variable
 * exists, except the plate, which needs non-empty text.
 */
#include "painting/PaintingSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace lum {
namespace {

// An empty value still counts as set.
bool isSet(const char* name) { return std::getenv(name) != nullptr; }

// The text as a whole number, clamped to the range of long long; none when it is not one.
std::optional<long long> wholeNumber(const char* setting) {
  if (setting == nullptr || *setting == '\0') return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(setting, &end, 10);
  // strtoll skips leading whitespace but trailing text is refused: " 12" gives 12, "12 " gives
  // none.
  if (end == setting || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace

std::int32_t steerTile(const char* setting) {
  const std::optional<long long> side = wholeNumber(setting);
  // E.g. "1" gives 16, "64" gives 64, and a huge number is capped at 1<<20, 1048576.
  return side && *side >= 2 ? static_cast<std::int32_t>(std::min<long long>(*side, 1 << 20)) : 16;
}

std::int32_t grainMapMode(const char* setting) {
  const std::optional<long long> mode = wholeNumber(setting);
  // E.g. "7" gives 4, "-1" gives 0.
  return mode ? static_cast<std::int32_t>(std::clamp<long long>(*mode, 0, 4)) : 0;
}

std::int64_t tracedFramesLimit(const char* setting) {
  const std::optional<long long> frames = wholeNumber(setting);
  // E.g. "-5" gives 0, "abc" gives -1.
  return frames ? std::max<long long>(*frames, 0) : -1;
}

float sailTurn(const char* setting) {
  if (setting == nullptr || *setting == '\0') return -1;
  char* end = nullptr;
  const double value = std::strtod(setting, &end);
  // Trailing text is allowed here, unlike wholeNumber: "0.3x" reads as 0.3.
  if (end == setting || !std::isfinite(value)) return -1;
  // The fractional part, taken with floor, so negatives wrap: "-0.25" gives 0.75, "2.5" gives 0.5.
  const double turn = value - std::floor(value);
  // A fraction just below 1 may round up to 1 as a float; the turn stays below a whole one.
  return std::min(static_cast<float>(turn), std::nextafter(1.0f, 0.0f));
}

double swingDegrees(const char* setting) {
  if (setting == nullptr) return 0;
  // Text with no number parses as 0, and trailing text is ignored; only an unset variable is told
  // apart, by the caller.
  const double degrees = std::strtod(setting, nullptr);
  return std::isfinite(degrees) ? degrees : 0.0;
}

std::int32_t cameraSetting(const char* setting) {
  if (setting == nullptr) return 0;
  const std::optional<long long> camera = wholeNumber(setting);
  // A set variable never gives 0: "0" or "x" give 1, "3" gives 3.
  return camera ? static_cast<std::int32_t>(std::clamp<long long>(*camera, 1, 1 << 20)) : 1;
}

std::int32_t swingOnlyMode(const char* setting) {
  if (setting == nullptr) return 0;
  // Empty text has '\0' as its first character and so gives 3.
  switch (setting[0]) {
    case 'a':
      return 1;
    case 'b':
      return 2;
    case 'k':
      return 4;
    default:
      return 3;
  }
}

PaintingSettings readPaintingSettings() {
  PaintingSettings settings;
  const char* steer = std::getenv("LUM_PAINTING_STEER");
  // Steering is on whenever the variable exists; its tile side comes from the same text, 16 when
  // that is not a number of at least 2.
  settings.steer = steer != nullptr;
  settings.steerTile = steerTile(steer);
  settings.mapMode = grainMapMode(std::getenv("LUM_PAINTING_GRAIN_MAP"));
  settings.lightsOn = isSet("LUM_PAINTING_LIGHTS_ON");
  const char* plate = std::getenv("LUM_PAINTING_PLATE");
  // Unlike the isSet flags, the plate needs non-empty text.
  settings.writesPlate = plate != nullptr && *plate != '\0';
  settings.plateRehearsal = isSet("LUM_PAINTING_PLATE_REHEARSAL");
  settings.tracedFrames = tracedFramesLimit(std::getenv("LUM_PAINTING_TRACED_FRAMES"));
  settings.liveLog = isSet("LUM_PAINTING_LIVE_LOG");
  settings.noSmooth = isSet("LUM_PAINTING_NO_SMOOTH");
  settings.noCompose = isSet("LUM_PAINTING_NO_COMPOSE");
  settings.keyWhy = isSet("LUM_PAINTING_KEY_WHY");
  settings.sail = sailTurn(std::getenv("LUM_PAINTING_SAIL"));
  const char* swing = std::getenv("LUM_SWING_DEGREES");
  // The swing counts as fixed whenever the variable exists, even when its text is no number and
  // its degrees come out as 0.
  settings.swingFixed = swing != nullptr;
  settings.swingDegrees = swingDegrees(swing);
  settings.camera = cameraSetting(std::getenv("LUM_PAINTING_CAMERA"));
  settings.noGather = isSet("LUM_PAINTING_NO_GATHER");
  settings.swingOnly = swingOnlyMode(std::getenv("LUM_SWING_ONLY"));
  return settings;
}

}  // namespace lum
