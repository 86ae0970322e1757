/*
 * Sets up and runs the trace-at-lower-size-then-stretch scheme for a traced place. make fixes the
 * scale range and allocates every traced picture once, at the largest traced size, so setScale
 * only changes tracedSize and never reallocates. stretchBlock turns the sizes and jitter into the
 * stretch's uniforms. encodeStretch alternates between the two full-size pictures, reading the one
 * written the frame before.
 */
#include "rays/RayFrameDoor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/KernelScope.h"

namespace lum {

namespace {

constexpr unsigned kLeastSide = 16;
constexpr float kLargestScale = kRayFrameProcessorScale;

// Formats into a 512-byte buffer, so a longer message is cut short.
std::string sentence(const char* format, auto... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

std::shared_ptr<RenderTarget> picture(RenderDevice& device, std::array<std::uint32_t, 2> size, PixelFormat format,
                                      bool kernelWrites) {
  TextureDescription description = describePicture(size[0], size[1], format);
  description.kernelWrites = kernelWrites ? 1 : 0;
  return device.createRenderTarget(description);
}

}  // namespace

RayFrameScales processorScales(bool processor, float least, float most) {
  // On a processor device both scales are 3, so make clamps the frame to one fixed traced size.
  if (!processor) return {least, most};
  return {kRayFrameProcessorScale, kRayFrameProcessorScale};
}

std::unique_ptr<RayFrameDoor> RayFrameDoor::make(RenderDevice& device, unsigned width, unsigned height, float least,
                                                 float most, bool withMask, std::string& why, Writer madeFor) {
  if (width < kLeastSide || height < kLeastSide) {
    why = sentence("a ray-traced picture of %ux%u pixels was asked for, and a traced frame needs at least 16x16, so "
                   "it was not made",
                   width, height);
    return nullptr;
  }
  auto frame = std::make_unique<RayFrameDoor>();
  // A NaN least becomes 1 and a NaN most follows least; least is then held to [1, 3] and most to
  // [least, 3].
  if (std::isnan(least)) least = 1.0f;
  if (std::isnan(most)) most = least;
  frame->leastScale = std::clamp(least, 1.0f, kLargestScale);
  frame->mostScale = std::clamp(most, frame->leastScale, kLargestScale);
  frame->fullSize = {width, height};
  for (int side = 0; side < 2; ++side) {
    // Sized for the least scale, the largest trace: 1920 wide at 1.5 gives 1280, and 1081 high at
    // 2 gives ceil(540.5) = 541.
    const float divided = static_cast<float>(frame->fullSize[side]) / frame->leastScale;
    frame->largestTraced[side] = std::max(1u, static_cast<std::uint32_t>(std::ceil(divided)));
  }
  frame->tracedSize = frame->largestTraced;
  frame->writerKind = madeFor;
  frame->stretchKernel = device.makeKernel("rayFramePlainStretch");
  const bool kernels = madeFor == Writer::Kernel;
  const auto traced = frame->largestTraced;
  frame->tracedColour = picture(device, traced, PixelFormat::RGBA16Float, kernels);
  // A kernel writer gets depth as a plain float picture, a raster writer a depth attachment.
  frame->tracedDepth = picture(device, traced, kernels ? PixelFormat::R32Float : PixelFormat::Depth32Float, kernels);
  frame->tracedPair = picture(device, traced, PixelFormat::RG16Float, kernels);
  if (withMask) frame->tracedMask = picture(device, traced, PixelFormat::R8Unorm, kernels);
  for (auto& stretched : frame->stretchedPictures) {
    stretched = picture(device, frame->fullSize, PixelFormat::RGBA16Float, true);
  }
  // The kernel is checked before the textures, so when both fail only the kernel's reason is
  // given.
  if (!frame->stretchKernel) {
    why = sentence("the stretch of a traced frame, %s, could not be made (said above: not among this build's shaders, "
                   "or a device that runs no kernels), so the ray-traced effect cannot run",
                   "rayFramePlainStretch");
    return nullptr;
  }
  if (!frame->tracedColour || !frame->tracedDepth || !frame->tracedPair || (withMask && !frame->tracedMask) ||
      !frame->stretchedPictures[0] || !frame->stretchedPictures[1]) {
    why = sentence("the traced frame's textures (up to %ux%u in, %ux%u out) could not be made; the usual cause is a "
                   "shortage of graphics memory, and closing other graphics-heavy programs may help",
                   traced[0], traced[1], width, height);
    return nullptr;
  }
  return frame;
}

void RayFrameDoor::setScale(float scale) {
  // NaN falls back to the least scale; each side stays between 1 and its allocated size, e.g. 1920
  // at scale 2 traces 960 columns.
  const float s = std::clamp(std::isnan(scale) ? leastScale : scale, leastScale, mostScale);
  for (int side = 0; side < 2; ++side) {
    const float rounded = std::round(static_cast<float>(fullSize[side]) / s);
    tracedSize[side] = std::clamp(static_cast<std::uint32_t>(rounded), 1u, largestTraced[side]);
  }
}

std::array<float, 14> RayFrameDoor::stretchBlock() const {
  const float lw = static_cast<float>(largestTraced[0]), lh = static_cast<float>(largestTraced[1]);
  const float tw = static_cast<float>(tracedSize[0]), th = static_cast<float>(tracedSize[1]);
  const float fw = static_cast<float>(fullSize[0]), fh = static_cast<float>(fullSize[1]);
  // A smaller trace fills only the first tw by th texels, so coordinates are divided by the
  // allocated size: entry 0 at 960 traced, 1920 full, 1280 allocated is 960/1920/1280; entries 4-5
  // are the last traced texel centre; 12 is 1 on a fresh start, else 0.1.
  return {tw / fw / lw,       th / fh / lh,       tracedJitter[0] / lw, tracedJitter[1] / lh, (tw - 0.5f) / lw,
          (th - 0.5f) / lh,   1.0f / lw,          1.0f / lh,            fw,                   fh,
          tw,                 th,                 freshStart ? 1.0f : 0.1f, tracedMask ? 1.0f : 0.0f};
}

bool RayFrameDoor::encodeStretch(FramePasses& passes) {
  // The picture written last frame is read as history and the other is written; lastWritten starts
  // at 0, so the first stretch writes picture 1.
  const std::uint64_t read = lastWritten, written = 1 - lastWritten;
  const std::array<float, 14> block = stretchBlock();
  stretchPass.label.assign("the traced frame's stretch");
  stretchPass.targetsWritten.assign(1, stretchedPictures[written].get());
  stretchPass.reads.assign({tracedColour.get(), tracedPair.get(), stretchedPictures[read].get()});
  if (tracedMask) stretchPass.reads.push_back(tracedMask.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stretchPass);
  // With no pass, nothing flips and freshStart stays set, so the next frame retries from the same
  // state.
  if (!scope) return false;
  scope->setPipeline(stretchKernel);
  scope->setTexture(tracedColour->readView(), 0);
  scope->setWritableTexture(*stretchedPictures[written], 1);
  scope->setTexture(tracedPair->readView(), 2);
  scope->setTexture(stretchedPictures[read]->readView(), 3);
  // Slot 4 is never left empty: without a mask the colour picture is bound there, and entry 13 of
  // the block is 0.
  scope->setTexture((tracedMask ? tracedMask : tracedColour)->readView(), 4);
  scope->setBytes(block.data(), sizeof block, 0);
  scope->dispatchThreads({fullSize[0], fullSize[1], 1}, {32, 1, 1});
  // Ends the encoding before the flip below makes the written picture the one read next frame.
  scope.reset();
  lastWritten = written;
  freshStart = false;
  return true;
}

}  // namespace lum
