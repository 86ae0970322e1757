#pragma once
// The Sports place's light by the time of day: the hour sets the sun's height and direction, the sky's and the
// sunlight's colours, the floodlights and the night; the date sets the moon's phase. Plain functions, so that
// the stadium's look at any hour can be checked without drawing it.
#include <array>

namespace lum {

using SkyColour = std::array<float, 3>;

struct SunState {
  float elevation = 0;  // degrees above the horizon
  std::array<float, 3> direction{0, 0, -1};  // toward the sun, unit length
  SkyColour zenith{};
  SkyColour horizon{};
  SkyColour sunlight{};
  float floodlights = 0;  // 0 to 1
  float night = 0;        // 0 to 1
};

// The sun at an hour of the day (0 up to 24): 60 degrees up at noon, on the horizon at 6 and 18 o'clock.
SunState sunAt(float hour);
// The hour of the day, 0 up to 24, in this computer's time zone, from wall-clock seconds since 1970.
float localHour(double clock);
// 0 at a new moon, 0.5 at a full moon, up to 1, from wall-clock seconds since 1970.
float moonPhase(double clock);

}  // namespace lum
