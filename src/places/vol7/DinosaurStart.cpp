/*
 * Lays the two tunable texts over a seeded start and logs a refused day at most once per process.
 */
#include "places/vol7/DinosaurStart.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {

std::optional<DinosaurStart> dinosaurStartFrom(const DinosaurStartTexts& texts, const DinosaurStart& seeded,
                                               bool& dayRefused) {
  dayRefused = false;
  if (!texts.day && !texts.visitor) return std::nullopt;
  DinosaurStart start = seeded;
  // strtol reads only the leading whole number, so "2.7" gives 2 and "-5" is clamped to 0.
  if (texts.visitor) start.visitor = int(std::clamp(std::strtol(texts.visitor->c_str(), nullptr, 10), 0L, 3L));
  if (texts.day) {
    const double day = std::strtod(texts.day->c_str(), nullptr);
    if (std::isfinite(day)) {
      // Clamping keeps a negative day at 0 and anything past the end at 5.999.
      start.timeOfDay = std::fmod(std::clamp(day, 0.0, 5.999), 6.0);
    } else {
      dayRefused = true;
    }
  }
  return start;
}

std::optional<DinosaurStart> dinosaurStart(const char* tag, const DinosaurStart& seeded) {
  const DinosaurStartTexts texts{tunableText("LUM_DINOSAUR_DAY"), tunableText("LUM_DINOSAUR_VISITOR")};
  bool dayRefused = false;
  const std::optional<DinosaurStart> start = dinosaurStartFrom(texts, seeded, dayRefused);
  static std::atomic<bool> reported{false};
  // exchange lets only the first refusal through, even when several threads call at once.
  if (dayRefused && !reported.exchange(true)) {
    logErr("%s: LUM_DINOSAUR_DAY='%s' is not a finite number, so it is ignored.\n", tag, texts.day->c_str());
  }
  return start;
}

}  // namespace lum
