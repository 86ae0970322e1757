#pragma once
// The picture formats of the whole render interface, one byte each, and what every part of the program needs
// to know of them without asking the graphics: their names in messages, their kind and their block size.
#include <cstdint>
#include <string_view>

namespace lum {

enum class PixelFormat : std::uint8_t {
  RGBA16Float = 0,
  BGRA8Unorm = 1,
  Depth32Float = 2,
  R8Unorm = 3,
  RGBA32Float = 4,
  Stencil8 = 5,
  R16Float = 6,
  ASTC4x4sRGB = 7,
  ASTC4x4HDR = 8,
  Depth16Unorm = 9,
  R32Float = 10,
  RGBA8sRGB = 11,
  R16Uint = 12,
  RG16Float = 13,
  RGBA8Unorm = 14,
  Depth32FloatStencil8 = 15,
  R32Uint = 16,
  R8Uint = 17,
  RGB10A2Unorm = 18,
};

inline constexpr unsigned kPixelFormatCount = 19;

// The format's word in messages; empty for a value outside the enumeration.
std::string_view pixelFormatName(PixelFormat format);

// Inside the enumeration.
bool isKnownFormat(PixelFormat format);
// Colour formats: every known format but the depth and stencil ones.
bool isColourFormat(PixelFormat format);
// The two ASTC formats, stored in blocks of 4 by 4 texels.
bool isCompressedFormat(PixelFormat format);
// Bytes of one texel, or of one 4 by 4 block for the compressed formats; 0 outside the enumeration.
unsigned formatBlockBytes(PixelFormat format);
// Texels on a side of one block: 4 for the compressed formats, else 1.
unsigned formatBlockSide(PixelFormat format);

}  // namespace lum
