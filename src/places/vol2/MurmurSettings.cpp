/*
 * Reads the murmuration's environment variables once into one shared MurmurSettings. Each reader
 * refuses, with a logged message, text that is not all decimal digits or a finite number within
 * its range, and the default is then used.
 */
#include "places/vol2/MurmurSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

constexpr const char* kTag = "MurmurEffect 1.0";

// A base-10 whole number filling the whole text, or nothing.
std::optional<unsigned long> wholeNumber(const std::string& text) {
  // Signs, spaces and empty text are refused before strtoul, which would otherwise accept leading
  // blanks or a minus sign; errno flags values too large for unsigned long.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  errno = 0;
  const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return value;
}

std::optional<double> number(const std::string& text) {
  const std::optional<double> value = decimalIn(text);
  // Infinities and NaN are refused along with unreadable text.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string environmentText(const char* name) { return tunableText(name).value_or(std::string()); }

MurmurSettings read() {
  MurmurSettings settings;
  settings.birds = murmurBirdsFrom(environmentText("LUM_MURMUR_PARTICLES"));
  settings.coverage = murmurCoverageFrom(environmentText("LUM_MURMUR_COVERAGE")).value_or(2);
  settings.stepHz = murmurStepHzFrom(environmentText("LUM_MURMUR_STEP_HZ")).value_or(30.0);
  const std::string story = environmentText("LUM_MURMUR_STORY");
  if (!story.empty()) {
    // Text that is not a finite number starts the story at 0 s, and the start is still logged.
    settings.storySeconds = number(story).value_or(0.0);
    logErr("%s: the water's story starts %.0f s in (LUM_MURMUR_STORY).\n", kTag, settings.storySeconds);
  }
  // Only presence counts: any value, even an empty one, turns profiling on.
  settings.profile = std::getenv("LUM_MURMUR_PROFILE") != nullptr;
  return settings;
}

}  // namespace

const MurmurSettings& MurmurSettings::fromEnvironment() {
  // A function-local static, so read runs on the first call only, and C++ makes that
  // initialisation thread-safe.
  static const MurmurSettings settings = read();
  return settings;
}

std::optional<std::uint32_t> murmurBirdsFrom(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::optional<unsigned long> value = wholeNumber(text);
  // '007' is accepted as 7, while 0 and 1,048,577 are refused.
  if (value && *value >= 1 && *value <= MurmurSettings::kMostBirds) return std::uint32_t(*value);
  logErr("%s: LUM_MURMUR_PARTICLES='%s' is not a count between 1 and %d, so it is ignored and the tier decides.\n",
         kTag, text.c_str(), int(MurmurSettings::kMostBirds));
  return std::nullopt;
}

std::optional<std::uint32_t> murmurCoverageFrom(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::optional<unsigned long> value = wholeNumber(text);
  if (value && *value >= 2 && *value <= 6) {
    logErr("MurmurEffect: the flock is drawn at a %ld of the drawable each way (LUM_MURMUR_COVERAGE).\n",
           long(*value));
    return std::uint32_t(*value);
  }
  logErr("MurmurEffect: LUM_MURMUR_COVERAGE='%s' is not 2 to 6; using %u.\n", text.c_str(), 2u);
  return std::nullopt;
}

std::optional<double> murmurStepHzFrom(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const std::optional<double> value = number(text);
  // A decimal such as 12.5 Hz is accepted, while 4 and 241 are not.
  if (value && *value >= 5 && *value <= 240) {
    logErr("MurmurEffect: the flock's rules step at %.0f Hz (LUM_MURMUR_STEP_HZ).\n", *value);
    return value;
  }
  logErr("MurmurEffect: LUM_MURMUR_STEP_HZ='%s' is not 5 to 240 Hz; using %.0f Hz.\n", text.c_str(), 30.0);
  return std::nullopt;
}

}  // namespace lum
