#pragma once
// A traced place's picture traced at a lower resolution than the screen and stretched to full size: the
// pictures the place's passes write at the traced size, two full-size pictures the stretch writes in turn, and
// the stretch kernel. Each frame the place sets the scale, traces, stores its jitter and encodes the stretch.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {

// A device that draws with the processor traces a ninth of the picture, below the least any place asks for
// otherwise; `processorScales` gives a place's own scales on any other device.
inline constexpr float kRayFrameProcessorScale = 3.0f;

struct RayFrameScales {
  float least = 1;
  float most = 1;
};
RayFrameScales processorScales(bool processor, float least, float most);

struct RayFrameDoor {
  enum class Writer : std::int32_t { Kernel = 0, Raster = 1 };

  std::shared_ptr<KernelPipeline> stretchKernel;
  std::shared_ptr<RenderTarget> tracedColour;
  std::shared_ptr<RenderTarget> tracedDepth;
  std::shared_ptr<RenderTarget> tracedPair;
  std::shared_ptr<RenderTarget> tracedMask;
  std::array<std::shared_ptr<RenderTarget>, 2> stretchedPictures;
  std::uint64_t lastWritten = 0;
  std::array<std::uint32_t, 2> largestTraced{};
  std::array<std::uint32_t, 2> tracedSize{};
  std::array<std::uint32_t, 2> fullSize{};
  float leastScale = 1;
  float mostScale = 1;
  bool freshStart = true;
  std::array<float, 2> tracedJitter{};
  Writer writerKind = Writer::Kernel;
  // The stretch's pass, refilled each frame in the memory of the last so that a steady frame allocates nothing.
  KernelPassDescription stretchPass;

  // Empty, with the reason in `why`, when the frame cannot be made; logs nothing.
  static std::unique_ptr<RayFrameDoor> make(RenderDevice& device, unsigned width, unsigned height, float leastScale,
                                            float mostScale, bool withMask, std::string& why,
                                            Writer madeFor = Writer::Kernel);
  void setScale(float scale);
  bool encodeStretch(FramePasses& passes);
  // The 56-byte block the stretch reads.
  std::array<float, 14> stretchBlock() const;
};

}  // namespace lum
