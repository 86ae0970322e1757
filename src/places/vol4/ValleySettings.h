#pragma once
// What tells the two valley places apart: the same valley by day with its sheep and biplanes, or at dawn with
// its balloons. One constant record a place, copied whole into the effect.
#include <cstdint>
#include <string>
#include <string_view>

#include "places/vol4/ValleyBalloons.h"

namespace lum {

struct ValleySettings {
  ValleyShape terrain;  // also the land-map bake's parameter block, 16 bytes in this order
  float airShowOff = 0;  // above 0, no biplanes
  std::uint8_t variant = 0;  // 0 day, 1 dawn
  // Below 2 the live things are drawn straight into the screen pass; from 2 on into a picture the pixel budget
  // sizes, at most 1/liveMode of the window each way, then stretched over the screen.
  std::uint32_t liveMode = 2;
  const char* slug = "";
};

inline constexpr ValleySettings kSheepSettings{{65, 70, 12, 5}, 0, 0, 2, "sheep"};
inline constexpr ValleySettings kBalloonsSettings{{65, 70, 12, 5}, 0, 1, 2, "balloons"};

namespace valley {

// The name of a valley shader function: the dawn place's have "Dawn" appended.
std::string shaderName(std::uint8_t variant, std::string_view base);
// The clouds' starting phase from LUM_CLOUD_PHASE's text: its leading number, or 0 when there is none or it is
// not finite.
double cloudPhaseFrom(const char* text);

}  // namespace valley
}  // namespace lum
