/*
 * Writes fixture files for tests: a painting model serialised as "LUMM" bytes, a box model to fill
 * it, a PNG map and a Radiance HDR sky. modelFileBytes lays out a header, the fixed-width material
 * records, then the vertex floats, the corner indices and one material index per triangle, every
 * number as four little-endian bytes. boxModel gives each of a box's six faces four vertices and
 * two triangles. The map and sky writers build their pixels in memory and judge success by the
 * file that results.
 */
#include "testing/ModelFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "testing/LinearPicture.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Least significant byte first.
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void putReal(std::vector<std::uint8_t>& out, float value) {
  std::uint32_t bits = 0;
  // The float's bit pattern is copied unchanged into the word.
  std::memcpy(&bits, &value, sizeof bits);
  putWord(out, bits);
}

void putText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  // Text longer than `width` is cut off, and shorter text is padded with zero bytes, so a name
  // that fills the field has no terminator.
  const std::size_t kept = std::min(text.size(), width);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
  out.insert(out.end(), width - kept, 0);
}

// A pixel's RGBE: the mantissas over the largest channel's exponent.
std::array<std::uint8_t, 4> rgbe(float r, float g, float b) {
  const float largest = std::max({r, g, b});
  // Anything this dark is written as all zeros, the format's black.
  if (largest < 1e-32f) return {0, 0, 0, 0};
  int exponent = 0;
  // frexp gives largest = m * 2^e with m in [0.5, 1), so scale is 256 / 2^e. For 1.6: m 0.8, e 1,
  // scale 128, so blue becomes 204 with an exponent byte of 129.
  const float scale = std::frexp(largest, &exponent) * 256.0f / largest;
  return {static_cast<std::uint8_t>(r * scale), static_cast<std::uint8_t>(g * scale),
          static_cast<std::uint8_t>(b * scale), static_cast<std::uint8_t>(exponent + 128)};
}

}  // namespace

std::vector<std::uint8_t> modelFileBytes(const PaintingModel& model) {
  std::vector<std::uint8_t> out;
  out.reserve(kModelHeaderBytes + kModelMaterialBytes * model.materials.size() + 4 * model.vertices.size() +
              4 * model.corners.size() + 4 * model.triangleMaterials.size());
  putText(out, "LUMM", 4);
  putWord(out, 1);
  // The count written is vertices, not floats: the float count divided by kModelVertexFloats.
  putWord(out, static_cast<std::uint32_t>(model.vertices.size() / kModelVertexFloats));
  putWord(out, static_cast<std::uint32_t>(model.triangleMaterials.size()));
  putWord(out, static_cast<std::uint32_t>(model.materials.size()));
  for (float v : model.boundsMin) putReal(out, v);
  for (float v : model.boundsMax) putReal(out, v);
  for (const PaintingModelMaterial& m : model.materials) {
    putText(out, m.name, 48);
    putText(out, m.firstMap, 64);
    putText(out, m.secondMap, 64);
    putText(out, m.thirdMap, 64);
    for (float f : m.factors) putReal(out, f);
    putWord(out, m.flags);
    // Each material record ends with a zero word after its flags.
    putWord(out, 0);
  }
  for (float v : model.vertices) putReal(out, v);
  for (std::uint32_t c : model.corners) putWord(out, c);
  for (std::uint32_t m : model.triangleMaterials) putWord(out, m);
  return out;
}

PaintingModel boxModel(const std::array<float, 3>& size, std::uint32_t materials) {
  PaintingModel model;
  // The box stands on y 0 and is centred on x and z.
  model.boundsMin = {-size[0] / 2, 0.0f, -size[2] / 2};
  model.boundsMax = {size[0] / 2, size[1], size[2] / 2};
  for (std::uint32_t k = 0; k < materials; ++k) {
    PaintingModelMaterial material;
    material.name = "m" + std::to_string(k);
    material.factors = {0.8f, 0.5f - 0.1f * static_cast<float>(k % 4), 0.3f, 1.0f, 0.5f, 0.0f};
    model.materials.push_back(material);
  }
  // Each face: its axis, its side, and two axes along it.
  for (int face = 0; face < 6; ++face) {
    // Faces come in pairs along each axis, the negative side first; u and v are the two other
    // axes, taken in cyclic order.
    const int axis = face / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float side = face % 2 == 0 ? -1.0f : 1.0f;
    const auto first = static_cast<std::uint32_t>(model.vertices.size() / kModelVertexFloats);
    for (int corner = 0; corner < 4; ++corner) {
      std::array<float, 3> unit{};
      unit[axis] = side;
      // Bit 0 of the corner picks the u side and bit 1 the v side, so corners 0 to 3 are (-,-),
      // (+,-), (-,+), (+,+).
      unit[u] = (corner & 1) != 0 ? 1.0f : -1.0f;
      unit[v] = (corner & 2) != 0 ? 1.0f : -1.0f;
      std::array<float, 3> normal{}, tangent{};
      normal[axis] = side;
      tangent[u] = 1.0f;
      // Twelve floats each: the position, scaled by half the size with y raised so -1 becomes 0
      // (with a height of 4, y is 0 or 4), then the normal, a tangent along u, `side`, and u and v
      // mapped from -1..1 to 0..1.
      model.vertices.insert(model.vertices.end(),
                            {unit[0] * size[0] / 2, (unit[1] + 1) * size[1] / 2, unit[2] * size[2] / 2, normal[0],
                             normal[1], normal[2], tangent[0], tangent[1], tangent[2], side,
                             (unit[u] + 1) / 2, (unit[v] + 1) / 2});
    }
    // The winding turns outward on either side.
    if (side > 0) {
      model.corners.insert(model.corners.end(), {first, first + 1, first + 3, first, first + 3, first + 2});
    } else {
      model.corners.insert(model.corners.end(), {first, first + 3, first + 1, first, first + 2, first + 3});
    }
    // Face k takes material k modulo the count, so with two materials the faces alternate between
    // them.
    const std::uint32_t material = materials > 0 ? static_cast<std::uint32_t>(face) % materials : 0;
    model.triangleMaterials.insert(model.triangleMaterials.end(), {material, material});
  }
  return model;
}

bool writeModelFixture(const std::string& resources, const std::string& name, const PaintingModel& model) {
  const std::filesystem::path folder = std::filesystem::path(resources) / "models" / name;
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  // The folder and its parents are created, and an error there ends the write with false.
  if (failed) return false;
  const std::vector<std::uint8_t> bytes = modelFileBytes(model);
  writeFile((folder / "model.lumm").string(), std::string(bytes.begin(), bytes.end()));
  // Success is judged by the written file's size matching the bytes.
  return std::filesystem::file_size(folder / "model.lumm", failed) == bytes.size();
}

bool writeMapFixture(const std::string& path, std::uint32_t side, const std::array<float, 3>& colour) {
  LinearPicture picture(std::size_t{side} * side * 4);
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      // The middle square runs from a quarter to three quarters of the side: with side 8, x and y
      // from 2 to 5.
      const bool middle = x >= side / 4 && x < 3 * side / 4 && y >= side / 4 && y < 3 * side / 4;
      float* pixel = &picture[(std::size_t{y} * side + x) * 4];
      // The middle is brighter: a value of 0.4 becomes 0.7, and results above 1 are capped at 1.
      for (int k = 0; k < 3; ++k) pixel[k] = middle ? std::min(1.0f, colour[k] * 1.5f + 0.1f) : colour[k];
      pixel[3] = 1.0f;
    }
  }
  return writeLinearPng(path, side, side, picture);
}

bool writeSkyFixture(const std::string& path, std::uint32_t width, std::uint32_t height) {
  // "-Y height +X width" orders the rows from the top, left to right; the pixels follow as flat
  // RGBE quadruples without run-length encoding.
  std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                      std::to_string(width) + "\n";
  for (std::uint32_t y = 0; y < height; ++y) {
    // Runs from 0 on the top row to 1 on the bottom; a sky one row high stays at 0.
    const float toHorizon = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 4> pixel = rgbe(0.3f + 0.9f * toHorizon, 0.5f + 0.8f * toHorizon, 1.6f);
      bytes.append(reinterpret_cast<const char*>(pixel.data()), pixel.size());
    }
  }
  writeFile(path, bytes);
  // Success is judged only by the file existing afterwards.
  return exists(path);
}

}  // namespace lum::testing
