#pragma once
// A painting's model file checked whole in memory: a 44-byte header ("LUMM", version 1, the vertex, triangle and
// material counts and the bounds), the materials (272 bytes each), the vertices (twelve floats each), the
// triangles' corners and their materials, little-endian and unpadded. The reader does no input or output.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lum {

inline constexpr std::size_t kModelHeaderBytes = 44;
inline constexpr std::size_t kModelMaterialBytes = 272;
inline constexpr std::size_t kModelVertexFloats = 12;
inline constexpr std::uint32_t kModelMostMaterials = 96;

struct PaintingModelMaterial {
  std::string name;
  std::string firstMap, secondMap, thirdMap;  // file names in the model's folder; empty for none
  std::array<float, 6> factors{};
  std::uint32_t flags = 0;
};

struct PaintingModel {
  std::array<float, 3> boundsMin{}, boundsMax{};
  std::vector<PaintingModelMaterial> materials;
  std::vector<float> vertices;  // position, normal, tangent, tangent sign, u, v for each vertex
  std::vector<std::uint32_t> corners;
  std::vector<std::uint32_t> triangleMaterials;
};

// True when `bytes` is a whole, consistent model file, now in `model`; else false with the one sentence saying
// why in `why` (and `model` not to be used).
bool readPaintingModel(std::span<const std::uint8_t> bytes, PaintingModel& model, std::string& why);

}  // namespace lum
