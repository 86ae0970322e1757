#pragma once
// A baked-lighting plate read back for lighting moving things: the lamps with their shadow pictures, each
// group's probes, each lamp's light worked out from the baked direct light, and the pixels that reflect.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rays/PlateFormat.h"

namespace lum {

struct BakedPlate {
  struct Lamp {
    std::int32_t lampKind = 0;  // 0 a point lamp with a cube of distances, 1 a far lamp with a map
    float pointOrWay[3] = {};
    float centre[3] = {};
    float halfWidth = 0;
    std::int32_t side = 0;
    std::uint64_t firstDistance = 0;
  };

  std::int32_t plateWidth = 0;
  std::int32_t plateHeight = 0;
  std::int32_t lampGroups = 0;
  RaysPlateProbeGrid probeGrid;
  std::vector<float> probeTerms;
  std::vector<Lamp> plateLamps;
  std::vector<float> shadowDistances;
  std::vector<float> lampLight;
  std::vector<float> lampFactor;
  std::vector<float> directShare;
  std::array<std::int32_t, 4> reflectBox{};
  std::vector<std::uint16_t> reflectPixels;
  std::vector<std::uint16_t> reflectLight;

  // Reads the plate in `folder`; false with the reason in `why`. Prints nothing.
  static bool read(const std::string& folder, BakedPlate& plate, std::string& why);
  // Reads plate.txt's text: size, groups, grid and lamps.
  static bool parseIndex(std::string_view text, BakedPlate& plate, std::string& why);
  // Fits each group's lamp light to its direct light on the matte surfaces; false when no sample was found.
  bool fitLampLight(const std::vector<float>& position, const std::vector<float>& normal,
                    const std::vector<float>& albedo, const std::vector<float>& kind,
                    const std::vector<std::vector<float>>& direct, std::uint64_t sampleAim);
  void keepReflections(const std::vector<float>& rays, const std::vector<float>& shares,
                       const std::vector<std::vector<float>>& light);
  // 1 when p (with the unit normal n) is lit by the lamp, 0 in its shadow.
  float litByLamp(int lamp, const std::array<float, 4>& p, const std::array<float, 4>& n) const;
};

}  // namespace lum
