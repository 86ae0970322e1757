/*
 * Turns a model file held wholly in memory into a PaintingModel. readPaintingModel checks the
 * magic bytes and version, then requires the byte count to equal exactly what the header's vertex,
 * triangle and material counts imply. It then reads the bounds and decodes each material from
 * fixed offsets. The vertex, corner and triangle-material blocks are each copied in one step, and
 * every corner and material index is range-checked afterwards. The helpers build little-endian
 * words byte by byte and reinterpret them as floats or text.
 */
#include "painting/PaintingModelFile.h"

#include <cstring>

namespace lum {
namespace {

constexpr std::size_t kNameBytes = 48, kMapBytes = 64;

std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // The byte at `offset` is the lowest, so bytes 01 00 00 00 give 1; callers keep `offset + 4`
  // within the span.
  for (std::size_t k = 0; k < 4; ++k) value |= std::uint32_t{bytes[offset + k]} << (8 * k);
  return value;
}

float realAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const std::uint32_t bits = wordAt(bytes, offset);
  float value = 0;
  // Copies the word's bits into the float unchanged, rather than converting the integer's value.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A text field: up to its first zero byte, or the whole field.
std::string textAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  const auto* first = reinterpret_cast<const char*>(bytes.data() + offset);
  // strnlen stops at `width`, so a field with no zero byte gives all `width` characters.
  return std::string(first, strnlen(first, width));
}

// Material layout: name 0–47, the three map names at 48, 112 and 176 (64 bytes each), six factors
// at 240–263 and flags at 264; bytes 268–271 of the 272 are not read.
PaintingModelMaterial materialAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  PaintingModelMaterial material;
  material.name = textAt(bytes, offset, kNameBytes);
  material.firstMap = textAt(bytes, offset + 48, kMapBytes);
  material.secondMap = textAt(bytes, offset + 112, kMapBytes);
  material.thirdMap = textAt(bytes, offset + 176, kMapBytes);
  for (std::size_t f = 0; f < material.factors.size(); ++f) material.factors[f] = realAt(bytes, offset + 240 + 4 * f);
  material.flags = wordAt(bytes, offset + 264);
  return material;
}

// The little-endian words from `offset` on, copied in one block.
template <class Element>
void copyBlock(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count,
               std::vector<Element>& into) {
  into.resize(count);
  // A raw copy, so the values match the file's little-endian layout only on a little-endian host;
  // a zero count skips memcpy and leaves the vector empty.
  if (count > 0) std::memcpy(into.data(), bytes.data() + offset, count * sizeof(Element));
}

}  // namespace

bool readPaintingModel(std::span<const std::uint8_t> bytes, PaintingModel& model, std::string& why) {
  if (bytes.size() < kModelHeaderBytes || std::memcmp(bytes.data(), "LUMM", 4) != 0) {
    why = "not a model file";
    return false;
  }
  if (const std::uint32_t version = wordAt(bytes, 4); version != 1) {
    why = "a model file of version " + std::to_string(version) + ", not 1";
    return false;
  }
  // Widened to 64 bits so that `wanted` cannot wrap, even when a count is near 2^32 and is
  // multiplied by 48.
  const std::uint64_t vertexCount = wordAt(bytes, 8), triangleCount = wordAt(bytes, 12);
  const std::uint64_t materialCount = wordAt(bytes, 16);
  // For example, 1 material, 3 vertices and 1 triangle want 44 + 272 + 144 + 16 = 476 bytes.
  const std::uint64_t wanted = kModelHeaderBytes + kModelMaterialBytes * materialCount +
                               4 * kModelVertexFloats * vertexCount + 16 * triangleCount;
  // Extra trailing bytes are rejected just like missing ones; the material count must be between 1
  // and 96.
  if (materialCount == 0 || materialCount > kModelMostMaterials || bytes.size() != wanted) {
    why = "a model file not whole (" + std::to_string(bytes.size()) + " bytes, " + std::to_string(wanted) +
          " wanted)";
    return false;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    // The minimum occupies bytes 20–31 and the maximum 32–43, which completes the 44-byte header.
    model.boundsMin[k] = realAt(bytes, 20 + 4 * k);
    model.boundsMax[k] = realAt(bytes, 32 + 4 * k);
  }
  model.materials.clear();
  model.materials.reserve(materialCount);
  for (std::size_t m = 0; m < materialCount; ++m) {
    model.materials.push_back(materialAt(bytes, kModelHeaderBytes + kModelMaterialBytes * m));
  }
  const std::size_t vertexStart = kModelHeaderBytes + kModelMaterialBytes * materialCount;
  // Each triangle takes 12 bytes of corners followed, after all corners, by one 4-byte material
  // word.
  const std::size_t cornerStart = vertexStart + 4 * kModelVertexFloats * vertexCount;
  copyBlock(bytes, vertexStart, kModelVertexFloats * vertexCount, model.vertices);
  copyBlock(bytes, cornerStart, 3 * triangleCount, model.corners);
  copyBlock(bytes, cornerStart + 12 * triangleCount, triangleCount, model.triangleMaterials);
  // Checked only after copying, so on failure `model` already holds the copied data.
  for (std::uint32_t corner : model.corners) {
    if (corner >= vertexCount) {
      why = "a triangle names a vertex the file has not";
      return false;
    }
  }
  for (std::uint32_t material : model.triangleMaterials) {
    if (material >= materialCount) {
      why = "a triangle names a material the file has not";
      return false;
    }
  }
  return true;
}

}  // namespace lum
