#pragma once
// A baked-lighting plate: a folder of plate.txt and raw layer files, ".f16" half floats or ".f32" 32-bit
// floats by the layer's name, little-endian, no headers. What writer and reader share: names, paths, the
// lines of plate.txt, and reading and writing one layer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// The probe grid a plate's probes lie on; all zero for none.
struct RaysPlateProbeGrid {
  float low[3] = {};
  float high[3] = {};
  std::int32_t countX = 0;
  std::int32_t countY = 0;
  std::int32_t countZ = 0;
};

// What one shadow picture is drawn from: the first eight floats go to the shadow pass.
struct RaysPlateShadow {
  float eye[3] = {};
  float side = 0;
  float reach[3] = {};
  float parallel = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float halfWidth = 0;
  float centre[3] = {};
};

// One fixed lamp: 0 a point lamp at (x, y, z), 1 a far lamp the unit way (x, y, z) towards it.
struct RaysPlateLamp {
  std::int32_t lampKind = 0;
  float x = 0;
  float y = 0;
  float z = 0;
};

bool plateLayerIsHalf(std::string_view name);
std::string plateLayerPath(const std::string& folder, std::string_view name);
// base + "_g" + (index + 1).
std::string plateGroupLayerName(std::string_view base, int index);

// plate.txt's lines, each ended by CR LF.
std::string plateHeadText(std::string_view placeName, int width, int height, int groups);
std::string plateTurnsText(bool reflect, bool through, int groups);
std::string plateProbesText(const RaysPlateProbeGrid& grid, int groups);
std::string plateShadowLine(int number, const RaysPlateLamp& lamp, const RaysPlateShadow& shadow);

// Writes one layer whole; refuses a value its half float cannot keep (and a non-whole "object" or "kind").
bool writePlateLayer(const std::string& folder, std::string_view name, std::span<const float> values);
// Reads exactly `count` elements of a layer into `destination`; false when fewer are there.
bool readPlateLayer(const std::string& folder, std::string_view name, float* destination, std::uint64_t count);

}  // namespace lum
