/*
 * Parses the arrival's environment variables into ArrivalSettings and hands the rightsizer its
 * ladder. The divisor is parsed strictly. Skip and raised are read leniently, so stray text in
 * them falls back to a number instead of being refused.
 */
#include "places/vol5/ArrivalSettings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {

namespace {

constexpr std::uint32_t kLadder[] = {500000,  750000,  1000000,  1500000,  2000000,  3000000,  4000000, 5000000,
                                     6500000, 8300000, 10000000, 12000000, 14800000, 17500000, 20400000};
constexpr long kMostSkip = 31;
constexpr long kMostDivisor = 8;

// The whole number the text spells in full, if it does.
std::optional<long> wholeIn(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  // strtol sets errno only on failure, so errno is cleared first for the range test to mean
  // anything.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  // Refuses text with no digits, text with anything after the number, and numbers beyond long.
  // Leading spaces are still accepted, since strtol skips them.
  if (end == start || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

std::uint32_t ArrivalSettings::skipFrom(const std::string& text) {
  // Reads only the leading number: "12abc" gives 12 and "abc" gives 0, while "-5" clamps to 0 and
  // "99" to 31.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return std::uint32_t(std::clamp(value, 0L, kMostSkip));
}

std::optional<std::uint32_t> ArrivalSettings::divisorFrom(const std::string& text) {
  const std::optional<long> value = wholeIn(text);
  if (!value || *value < 1 || *value > kMostDivisor) return std::nullopt;
  return std::uint32_t(*value);
}

float ArrivalSettings::raisedFrom(const std::string& text) {
  const float value = float(std::strtod(text.c_str(), nullptr));
  // "2.5" gives 1 and "abc" gives 0, while "nan" or "inf" give -1, negative like the default.
  return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : -1.0f;
}

ArrivalSettings ArrivalSettings::read(const char* tag) {
  ArrivalSettings settings;
  // The variable's presence alone turns carrying on; its text is never looked at.
  settings.carried = tunableText("LUM_NO_PRIMITIVE_ID").has_value();
  if (const auto text = tunableText("LUM_ARRIVAL_SKIP")) settings.skip = skipFrom(*text);
  if (const auto text = tunableText("LUM_ARRIVAL_DIVISOR")) {
    if (const std::optional<std::uint32_t> divisor = divisorFrom(*text)) {
      settings.divisor = *divisor;
      settings.divisorFixed = true;
      logErr("%s: drawn at 1/%u size each way (LUM_ARRIVAL_DIVISOR).\n", tag, settings.divisor);
    }
  }
  if (const auto text = tunableText("LUM_ARRIVAL_RAISED")) settings.raisedOverride = raisedFrom(*text);
  return settings;
}

void arrivalAsk(RightsizeAsk& ask, const std::string& machine) {
  ask = makeRightsizeAsk("arrival", machine, kLadder, 0.75);
}

}  // namespace lum
