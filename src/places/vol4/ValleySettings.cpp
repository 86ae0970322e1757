/*
 * Derives two small values: a shader function name with "Dawn" added for any odd variant, and a
 * starting cloud phase parsed from text.
 */
#include "places/vol4/ValleySettings.h"

#include <cmath>
#include <cstdlib>

namespace lum::valley {

std::string shaderName(std::uint8_t variant, std::string_view base) {
  std::string name(base);
  if ((variant & 1u) != 0) name += "Dawn";
  return name;
}

double cloudPhaseFrom(const char* text) {
  if (text == nullptr) return 0;
  char* end = nullptr;
  const double phase = std::strtod(text, &end);
  return end != text && std::isfinite(phase) ? phase : 0;
}

}  // namespace lum::valley
