#pragma once
// The pictures the 1906 arrival draws its crowd's light into at the drawing size, and the harbour's picture with
// its margin. Both are made again only when the size (or the margin) changes; a picture that cannot be made
// releases its set, with one line, and the next frame tries again.
#include <cstdint>
#include <memory>

namespace lum {

class Buffer;
class RenderDevice;
class RenderTarget;

struct ArrivalPictures {
  std::shared_ptr<RenderTarget> seen;          // R32Uint: the placed shape's number plus one
  std::shared_ptr<RenderTarget> seenSide;      // R16Uint: its triangle
  std::shared_ptr<RenderTarget> seenDepth;     // Depth32Float, kept only within its pass
  std::shared_ptr<RenderTarget> light;         // R8Uint, written by the light pass and the walk kernel
  std::shared_ptr<RenderTarget> quarterLight;  // R32Uint at half the size each way
  std::shared_ptr<Buffer> pixelList;           // the count, the walk's three group counts, then the listed pixels
  std::uint32_t pixelListCapacity = 0;
  std::shared_ptr<RenderTarget> harbour;  // RGB10A2Unorm, the margin on every side
  bool harbourDrawn = false;

  // The crowd's six for w by h; true when they exist at that size.
  bool makeCrowd(RenderDevice& device, std::uint32_t w, std::uint32_t h, std::uint32_t skip, const char* tag);
  // The harbour's picture for w by h with margin m; harbourDrawn turns false whenever it is made again.
  bool makeHarbour(RenderDevice& device, std::uint32_t w, std::uint32_t h, std::uint32_t m, const char* tag);
};

}  // namespace lum
