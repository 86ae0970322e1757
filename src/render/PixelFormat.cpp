/*
 * Answers questions about each pixel format from one constant table indexed by the enumeration's
 * value. factsOf turns a format into its row, or into null past the table's end. Every public
 * query goes through it and gives an empty name, false or 0 for values outside the enumeration.
 */
#include "render/PixelFormat.h"

#include <array>

namespace lum {
namespace {

struct FormatFacts {
  std::string_view name;
  unsigned blockBytes;
  bool colour;
  bool compressed;
};

// Rows must stay in the enumeration's numeric order, because the value is the index. blockBytes
// counts one texel, or one 4 by 4 block for ASTC, so ASTC4x4HDR's 16 bytes come to one byte a
// texel.
constexpr std::array<FormatFacts, kPixelFormatCount> kFormats{{
    {"RGBA16Float", 8, true, false},
    {"BGRA8Unorm", 4, true, false},
    {"Depth32Float", 4, false, false},
    {"R8Unorm", 1, true, false},
    {"RGBA32Float", 16, true, false},
    {"Stencil8", 1, false, false},
    {"R16Float", 2, true, false},
    {"ASTC4x4sRGB", 16, true, true},
    {"ASTC4x4HDR", 16, true, true},
    {"Depth16Unorm", 2, false, false},
    {"R32Float", 4, true, false},
    {"RGBA8sRGB", 4, true, false},
    {"R16Uint", 2, true, false},
    {"RG16Float", 4, true, false},
    {"RGBA8Unorm", 4, true, false},
    {"Depth32FloatStencil8", 8, false, false},
    {"R32Uint", 4, true, false},
    {"R8Uint", 1, true, false},
    {"RGB10A2Unorm", 4, true, false},
}};

const FormatFacts* factsOf(PixelFormat format) {
  const auto index = static_cast<unsigned>(format);
  // A byte value above 18 cast to PixelFormat falls outside the table and gives null.
  return index < kFormats.size() ? &kFormats[index] : nullptr;
}

}  // namespace

std::string_view pixelFormatName(PixelFormat format) {
  const FormatFacts* facts = factsOf(format);
  return facts ? facts->name : std::string_view{};
}

bool isKnownFormat(PixelFormat format) { return factsOf(format) != nullptr; }

bool isColourFormat(PixelFormat format) {
  const FormatFacts* facts = factsOf(format);
  return facts && facts->colour;
}

bool isCompressedFormat(PixelFormat format) {
  const FormatFacts* facts = factsOf(format);
  return facts && facts->compressed;
}

unsigned formatBlockBytes(PixelFormat format) {
  const FormatFacts* facts = factsOf(format);
  return facts ? facts->blockBytes : 0;
}

unsigned formatBlockSide(PixelFormat format) { return isCompressedFormat(format) ? 4 : 1; }

}  // namespace lum
