#pragma once
// The mist screen's segment clock: the time, the weekday and the date as 14-segment characters in the user's
// own order and hour count. Masks: bits 0 to 5 the outer segments a to f, 6 and 7 the halves of the middle bar,
// 8 to 13 the inner diagonal and upright strokes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lum {

struct MistClockFace {
  std::array<std::uint32_t, 4> time{};  // hour tens, hour units, minute tens, minute units
  std::array<std::uint32_t, 3> weekday{};
  std::array<std::uint32_t, 6> date{};  // three pairs of tens and units, in the date order
  bool pm = false;
};

// Date orders: 0 month day year, 1 day month year, 2 year month day.
MistClockFace mistClockFace(int hour, int minute, int weekday, int day, int month, int year, std::uint8_t dateOrder,
                            bool twelveHour);

// The user's time pattern for the skeleton "j", else the user's short-date pattern, in the letters of date
// patterns (dd, MM, yyyy, HH, h, mm, tt; literal text quoted); characters outside ASCII become spaces. Empty when
// the locale gives none.
std::string localePattern(std::string_view skeleton);
// The same turning of a C library date or time format ("%d.%m.%Y") into a pattern.
std::string patternOfFormat(std::string_view format);
std::uint8_t dateOrderOf(std::string_view pattern);
bool twelveHourOf(std::string_view pattern);

}  // namespace lum
