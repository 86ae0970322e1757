#pragma once
// A painting's list of 3D models, as its description carries it: each model's folder under the resources'
// "models", the framing thing it stands on and how it is fitted, and the sky photograph under "skies".
#include <cstdint>

namespace lum {

struct PlaceAssetEntry {
  const char* name = nullptr;
  std::int32_t thing = 0;      // 0 to 23
  float turnDegrees = 0.0f;    // its own turn about the vertical
  float fillShare = 1.0f;      // the share of the thing's box it fills, 0 to 1
  std::int32_t tag = 0;        // handed to the shaders with each of its vertices
  float mode = 0.0f;           // 0: each material's own; any other: every material's
  float glow = 1.0f;           // multiplies the colour of a material of mode 2
  std::int32_t group = -1;     // handed to the shaders with each of its materials
  std::uint8_t asIs = 0;       // 1: stood on the thing unfitted, unturned, at scale 1
};

struct PlaceAssetList {
  const char* sky = nullptr;  // the sky photograph's file name, or none
  const PlaceAssetEntry* entries = nullptr;
  std::uint64_t count = 0;
};

}  // namespace lum
