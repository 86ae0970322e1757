#pragma once
// Everything a painting needs to trace its 3D models, made on the processor: each model file read and checked on
// all cores, stood on its framing thing, its maps read, fingerprinted and made into layers, the sky decoded, and
// all placed models merged into one set of world-space triangles with shared vertex, material and triangle
// tables. The fingerprint changes with any model, map or sky file or any placement value.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "painting/PaintingModelFile.h"
#include "painting/PaintingParameters.h"
#include "painting/PlaceAssets.h"
#include "win/DecodedImage.h"

namespace lum {

inline constexpr const char* kModelsTag = "PaintingModels v1.0";
inline constexpr std::uint64_t kMostModels = 48;
inline constexpr std::uint64_t kFingerprintBasis = 0xcbf29ce484222325ull;

using PictureDecoder = std::function<DecodedImage(const std::string& path)>;
using FileReader = std::function<std::vector<std::uint8_t>(const std::string& path)>;

// How one model stands on its thing: its anchor put on the thing's place, its own turn and scale, then the
// thing's turn.
struct ModelPlacement {
  std::array<float, 3> anchor{};
  float turnCos = 1.0f, turnSin = 0.0f, scale = 1.0f;
  float thingCos = 1.0f, thingSin = 0.0f;
  std::array<float, 3> thingPosition{};
  bool placed = false;
};

struct PaintingModelsMade {
  bool made = false;
  std::string why;
  std::vector<float> points;  // x, y, z a vertex, in the painting's world
  std::vector<std::array<float, 12>> vertexRecords;
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> triangleMaterials;
  std::vector<std::array<float, 12>> materials;
  std::uint32_t layerSide = 1;
  std::uint32_t layerCount = 0;
  std::vector<std::uint8_t> layers;
  DecodedImage sky;
  std::uint64_t sceneHash = kFingerprintBasis;
  std::uint32_t modelCount = 0;
};

// The placement of one checked model for its entry on the painting's view (its things' places, boxes, turns).
ModelPlacement placeModel(const PaintingModel& model, const PlaceAssetEntry& entry, const PaintingParameters& view);

// Reads, checks and merges the painting's models; `decode` and `read` are called from several threads at once.
PaintingModelsMade paintingModelsMade(const std::string& resources, const PlaceAssetList& assets,
                                      const PaintingParameters& view, const PictureDecoder& decode,
                                      const FileReader& read);

}  // namespace lum
