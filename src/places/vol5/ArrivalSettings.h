#pragma once
// The 1906 arrival's settings from the environment, read once when the place is created, and its ask of the
// rightsizer.
#include <cstdint>
#include <optional>
#include <string>

#include "render/RightsizerAsk.h"

namespace lum {

struct ArrivalSettings {
  bool carried = false;       // LUM_NO_PRIMITIVE_ID: the seen pass carries its own triangle numbers
  std::uint32_t skip = 0;     // LUM_ARRIVAL_SKIP: light parts left out for measuring, 0..31
  std::uint32_t divisor = 1;  // LUM_ARRIVAL_DIVISOR
  bool divisorFixed = false;
  float raisedOverride = -1;  // LUM_ARRIVAL_RAISED; negative: the arms follow the music

  // Reads the four variables and logs the divisor's line under the tag when one is accepted.
  static ArrivalSettings read(const char* tag);

  // A whole number, a word reading as 0, clamped to 0..31.
  static std::uint32_t skipFrom(const std::string& text);
  // A whole number 1..8, else nothing (ignored without a message).
  static std::optional<std::uint32_t> divisorFrom(const std::string& text);
  // A number, a word reading as 0, in single precision and clamped to 0..1; -1 when not a finite number.
  static float raisedFrom(const std::string& text);
};

// The rightsizer's ask for the place: its ladder of pixel counts and a budget share of 0.75.
void arrivalAsk(RightsizeAsk& ask, const std::string& machine);

}  // namespace lum
