#pragma once
// What a picture to make is: filled by the caller and copied whole into every picture made from it. The render
// device keeps the caller's own fields (two bytes, the content rectangle, 32 bytes) and never reads them.
#include <array>
#include <cstdint>

#include "render/PixelFormat.h"

namespace lum {

// A level count that asks for every level down to 1 by 1.
inline constexpr std::uint32_t kWholeChain = 0;

// Where the content lies inside the picture, in pixels; its width over height is the content's aspect.
struct ContentRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct TextureDescription {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat format = PixelFormat::RGBA16Float;
  std::uint8_t callerByte0 = 0;
  std::uint8_t callerByte1 = 0;
  ContentRect content;
  std::array<std::uint8_t, 32> callerBytes{};
  // Later passes read the picture (a depth target is sampled only with it).
  std::uint8_t read = 0;
  // Kernels write the picture; required of a volume.
  std::uint8_t kernelWrites = 0;
  // The picture lives only in the graphics' tiles: never stored, sampled, copied or written by kernels.
  std::uint8_t tileOnly = 0;
  std::uint32_t samples = 1;
  std::uint32_t layers = 1;
  std::uint32_t mipLevels = 1;
  // Texels in depth: 1 for a flat picture, any other value makes a volume.
  std::uint32_t depth = 1;
};

// A flat picture of one level, layer and sample, its content the whole picture.
TextureDescription describePicture(std::uint32_t width, std::uint32_t height, PixelFormat format);

}  // namespace lum
