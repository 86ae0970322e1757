/*
 * Reads LUM_ environment variables, treating an unset variable and an empty one alike. Numbers
 * count only when the whole text parses and the value lies in the range. tunableNumber falls back
 * to the caller's default, while tunableWhole answers nothing so that the caller can derive its
 * own value. Both log the refused text under the caller's tag.
 */
#include "os/Tunables.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"

namespace lum {

std::optional<std::string> tunableText(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

double tunableNumber(const char* tag, const char* name, double low, double high, double fallback) {
  const auto text = tunableText(name);
  if (!text) return fallback;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text->c_str(), &end);
  // strtod must consume at least one character and stop exactly at the terminator. "1.5x" leaves
  // end at 'x' and is refused, and ERANGE from an out-of-range value refuses it too.
  const bool whole = end != text->c_str() && *end == '\0' && errno == 0;
  if (whole && std::isfinite(value) && value >= low && value <= high) return value;
  logErr("%s: %s='%s' is not a number between %g and %g, so %g is used.\n", tag, name, text->c_str(), low, high,
         fallback);
  return fallback;
}

std::optional<unsigned long> tunableWhole(const char* tag, const char* name, unsigned long low, unsigned long high) {
  const auto text = tunableText(name);
  if (!text) return std::nullopt;
  // Only digits are allowed, so strtoul never sees a sign or blanks: "-1" would otherwise wrap to
  // a huge value. Empty text cannot reach here, since tunableText treats it as unset.
  const bool digitsOnly = text->find_first_not_of("0123456789") == std::string::npos;
  char* end = nullptr;
  errno = 0;
  const unsigned long value = digitsOnly ? std::strtoul(text->c_str(), &end, 10) : 0;
  if (digitsOnly && errno == 0 && value >= low && value <= high) return value;
  logErr("%s: %s='%s' is not a whole number between %lu and %lu, so it is ignored.\n", tag, name, text->c_str(), low,
         high);
  return std::nullopt;
}

std::optional<double> decimalIn(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  // Trailing blanks and tabs were skipped just above, so anything else left over, as in "3 px",
  // refuses the text.
  if (*end != '\0') return std::nullopt;
  return value;
}

bool tunableSet(const char* name) { return tunableText(name).has_value(); }

bool fixedSeeds() {
  // Only the exact text "1" turns this on; "true" or "01" leaves the seeds random.
  const auto text = tunableText("LUM_FIXED_SEEDS");
  return text && *text == "1";
}

}  // namespace lum
