/*
 * Builds once the pipelines, depth states, kernels and fixed-slot buffers the meadow needs. Each
 * frame it turns the visible tiles into mesh asks, runs the meadow and butterfly kernels to fill
 * slots, and draws the backdrop and the filled slots into the traced frame. prepareAsks must run
 * before encode: it uploads the {tile, piece} pairs and stores their count in asksReady_, which
 * encode takes and clears, so each upload feeds at most one encode. The running slot count
 * `written` passes from encode through writeMeshes, which adds the butterflies after the meadow's
 * slots, to drawMeadow, which issues that many indirect draws.
 */
#include "places/vol2/CheckmeadDoorPasses.h"

#include <algorithm>
#include <utility>

#include "os/Log.h"
#include "rays/RayFrameDoor.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Two words per ask, so 16,384 words hold pairs for all 8,192 slots; askMeshes stops at
// kMeadowPlaces pairs, which is 16,352 words.
constexpr std::size_t kListWords = 16384;
// The meadow's depth compares greater against a depth cleared to 0, so a larger depth wins; the
// backdrop's always-pass state writes its depth over any value.
constexpr std::uint8_t kCompareGreater = 4, kCompareAlways = 7;
constexpr std::uint32_t kNearMeshes = 30, kMiddleMeshes = 11, kFarMeshes = 1;

// Both render pipelines share these attachment formats, the same three that frameFits demands of
// the traced frame's targets.
std::shared_ptr<Pipeline> describedPipeline(RenderDevice& device, const char* vertex, const char* fragment) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float, PixelFormat::RG16Float};
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32Float;
  return device.createDescribedPipeline(description);
}

PixelFormat formatOf(const std::shared_ptr<RenderTarget>& target) { return target->description().format; }

}  // namespace

// a and b are the detail levels at the tile's near and far distance. For example, a = 0.5 and b =
// 1.5 pass all three tests, giving 30 + 11 + 1 = 42; a = 1.5 and b = 2.5 fail the first, giving 11
// + 1 = 12.
std::uint32_t CheckmeadDoorPasses::meshesAsked(float nearDistance, float farDistance, float falloff) {
  const float a = checkmeadLevel(nearDistance, falloff), b = checkmeadLevel(farDistance, falloff);
  std::uint32_t meshes = 0;
  if (a < 1) meshes += kNearMeshes;
  if (b > 0 && a < 2) meshes += kMiddleMeshes;
  if (b > 1) meshes += kFarMeshes;
  return meshes;
}

// c is the weight below level 1 and e the weight above it; for a between 0 and 2 the middle term
// takes what is left, 1 - c - e. For example, a = 0.5 gives 672 + 64 × 34.5 = 2,880; a = 1 gives
// 64 × 17 = 1,088; a = 1.5 gives 544 + 48 = 592.
double CheckmeadDoorPasses::triangleEstimate(float distance, float falloff) {
  const double a = checkmeadLevel(distance, falloff);
  const double c = std::max(0.0, 1.0 - a), e = std::max(0.0, a - 1.0);
  return 1344.0 * c + 64.0 * (52.0 * c + 17.0 * (1.0 - c - e)) + 96.0 * e;
}

CheckmeadMeshAsks CheckmeadDoorPasses::askMeshes(const CheckmeadTile* tiles, std::uint32_t tileCount,
                                                 std::vector<std::uint32_t>& list, float falloff) {
  list.resize(kListWords);
  CheckmeadMeshAsks asks;
  for (std::uint32_t i = 0; i < tileCount; ++i) {
    const std::uint32_t meshes = meshesAsked(tiles[i].nearDistance, tiles[i].farDistance, falloff);
    asks.asked += meshes;
    // Every tile is still counted into asked once the slots are full, so asked reports the whole
    // demand while written stops at kMeadowPlaces, leaving the last 16 slots for the butterflies.
    for (std::uint32_t piece = 0; piece < meshes && asks.written < kMeadowPlaces; ++piece) {
      list[2 * asks.written] = i;
      list[2 * asks.written + 1] = piece;
      ++asks.written;
    }
  }
  return asks;
}

std::unique_ptr<CheckmeadDoorPasses> CheckmeadDoorPasses::create(RenderDevice& device, std::string& reason) {
  auto passes = std::make_unique<CheckmeadDoorPasses>();
  passes->backdropPipeline_ = describedPipeline(device, "fullscreenVertex", "checkmeadBackdropFragment");
  passes->meadowPipeline_ = describedPipeline(device, "checkmeadKeptVertex", "checkmeadMeadowFragment");
  passes->backdropDepth_ = device.createCompareState(kCompareAlways, true);
  passes->meadowDepth_ = device.createCompareState(kCompareGreater, true);
  passes->meadowKernel_ = device.makeKernel("checkmeadMeadowKept");
  passes->butterflyKernel_ = device.makeKernel("checkmeadButterflyKept");
  // If any one of the six objects is missing, the whole create fails, so a returned object holds
  // all six.
  if (!passes->backdropPipeline_ || !passes->meadowPipeline_ || !passes->backdropDepth_ || !passes->meadowDepth_ ||
      !passes->meadowKernel_ || !passes->butterflyKernel_) {
    reason =
        "one of Checkmead's pipelines or kernels could not be made (said above: not among this build's shaders, a "
        "device that runs no kernels, or one the graphics refused)";
    return nullptr;
  }
  // Each half of A is 4,096 × 20,480 bytes = 80 MiB, B is 64 MiB, C is 24 MiB and the draws take
  // 128 KiB, about 248 MiB in all.
  passes->meshA_ = device.createStorageBuffer(nullptr, kSlotsAHalf * kSlotBytesA);
  passes->meshAHigh_ = device.createStorageBuffer(nullptr, kSlotsAHalf * kSlotBytesA);
  passes->meshB_ = device.createStorageBuffer(nullptr, kSlots * kSlotBytesB);
  passes->meshC_ = device.createStorageBuffer(nullptr, kSlots * kSlotBytesC);
  passes->draws_ = device.createStorageBuffer(nullptr, kSlots * kDrawBytes);
  passes->meshListBuffer_ = device.createDynamicBuffer(kListWords * sizeof(std::uint32_t));
  if (!passes->meshA_ || !passes->meshAHigh_ || !passes->meshB_ || !passes->meshC_ || !passes->draws_ || !passes->meshListBuffer_) {
    reason =
        "the buffers Checkmead writes its meshes into (about 260 MB) could not be made; the usual cause is a "
        "shortage of graphics memory, and closing other graphics-heavy programs may help";
    return nullptr;
  }
  passes->meshList_.assign(kListWords, 0);
  passes->meshPass_ = {"Checkmead's meshes, written a slot a mesh",
                       {passes->meshA_.get(), passes->meshAHigh_.get(), passes->meshB_.get(), passes->meshC_.get(),
                        passes->draws_.get()},
                       {},
                       {}};
  ColorAttachment colour;
  // Colour is not loaded because the backdrop is drawn first in every meadow pass; depth is
  // cleared to 0 to suit the greater compare.
  colour.load = LoadAction::DontCare;
  passes->meadowPass_.label = "Checkmead's meadow";
  passes->meadowPass_.colorAttachments = {colour, colour};
  passes->meadowPass_.depth.load = LoadAction::Clear;
  passes->meadowPass_.depth.clearDepth = 0.0;
  return passes;
}

bool CheckmeadDoorPasses::frameFits(const RayFrameDoor& frame) {
  const bool fits = frame.writerKind == RayFrameDoor::Writer::Raster && frame.tracedColour && frame.tracedPair &&
                    frame.tracedDepth && formatOf(frame.tracedColour) == PixelFormat::RGBA16Float &&
                    formatOf(frame.tracedPair) == PixelFormat::RG16Float &&
                    formatOf(frame.tracedDepth) == PixelFormat::Depth32Float;
  // Warns only once per object; later mismatches just return false.
  if (!fits && !wrongFrameWarned_) {
    wrongFrameWarned_ = true;
    logErr(
        "%s: the frame Checkmead was given was not made for a raster (RayFrameDoor::Writer::Raster); nothing is "
        "drawn.  This is a fault in the program.\n",
        kTag);
  }
  return fits;
}

std::uint32_t CheckmeadDoorPasses::prepareAsks(const CheckmeadTile* tiles, std::uint32_t tileCount,
                                               float falloff) {
  // Cleared first so that any early return leaves nothing for encode to draw.
  asksReady_ = 0;
  if (tiles == nullptr || !meshListBuffer_) return 0;
  const CheckmeadMeshAsks asks = askMeshes(tiles, tileCount, meshList_, falloff);
  if (asks.asked > mostAsked_) {
    mostAsked_ = asks.asked;
    if (verbose()) logOut("%s: %u meshes asked of %u places, in %u tiles.\n", kTag, asks.asked, kMeadowPlaces, tileCount);
  }
  if (asks.asked > kMeadowPlaces && !overBudgetWarned_) {
    overBudgetWarned_ = true;
    logErr("%s: %u meshes asked of %u places: the rest go undrawn at this size.\n", kTag, asks.asked, kMeadowPlaces);
  }
  if (asks.written == 0) return 0;
  // Each ask takes 8 bytes, two u32 words. If the update fails, asksReady_ stays 0.
  if (meshListBuffer_->update(meshList_.data(), std::size_t(asks.written) * 8)) asksReady_ = asks.written;
  return asksReady_;
}

bool CheckmeadDoorPasses::writeMeshes(FramePasses& passes, const CheckmeadUniforms& block,
                                      const std::shared_ptr<DynamicBuffer>& tileBuffer,
                                      const CheckmeadButterflyRecord* butterflies, std::uint32_t butterflyCount,
                                      std::uint32_t& written) {
  std::unique_ptr<KernelScope> scope = passes.kernelPass(meshPass_);
  if (!scope) return false;
  auto bindMeshes = [&] {
    scope->setBuffer(meshA_, 3);
    scope->setBuffer(meshB_, 4);
    scope->setBuffer(meshC_, 5);
    scope->setBuffer(draws_, 6);
    scope->setBuffer(meshAHigh_, 7);
  };
  if (written > 0) {
    scope->setPipeline(meadowKernel_);
    scope->setBytes(&block, sizeof block, 0);
    scope->setBuffer(tileBuffer, 1);
    scope->setBuffer(meshListBuffer_, 2);
    bindMeshes();
    // One thread per ask in groups of 32.
    scope->dispatchThreads({written, 1, 1}, {32, 1, 1});
  }
  if (butterflyCount > 0) {
    scope->setPipeline(butterflyKernel_);
    scope->setBytes(&block, sizeof block, 0);
    scope->setBytes(butterflies, std::uint64_t(butterflyCount) * sizeof(CheckmeadButterflyRecord), 1);
    // The butterfly kernel is given the meadow's count as its first slot, so its records land
    // right after the meadow's; written then grows to cover them, to at most kMeadowPlaces + 16 =
    // kSlots.
    scope->setBytes(&written, sizeof written, 2);
    bindMeshes();
    scope->dispatchThreads({butterflyCount, 1, 1}, {32, 1, 1});
    written += butterflyCount;
  }
  return true;
}

bool CheckmeadDoorPasses::drawMeadow(FramePasses& passes, RayFrameDoor& frame, const CheckmeadUniforms& block,
                                     std::uint32_t written) {
  meadowPass_.colorAttachments[0].target = frame.tracedColour.get();
  meadowPass_.colorAttachments[1].target = frame.tracedPair.get();
  meadowPass_.depth.target = frame.tracedDepth.get();
  std::unique_ptr<PassScope> scope = passes.renderPass(meadowPass_);
  if (!scope) return false;
  const double width = frame.tracedSize[0], height = frame.tracedSize[1];
  scope->setViewport(0, 0, width, height);
  scope->setScissor({0, 0, frame.tracedSize[0], frame.tracedSize[1]});
  scope->setCullMode(EncodeScope::CullMode::None);
  // The backdrop's three vertices are drawn whether or not any mesh was written.
  scope->setPipeline(backdropPipeline_);
  scope->setDepthState(backdropDepth_);
  scope->setFragmentBytes(&block, sizeof block, 0);
  scope->drawTriangles(3, 0);
  if (written > 0) {
    scope->setPipeline(meadowPipeline_);
    scope->setDepthState(meadowDepth_);
    scope->setVertexBuffer(meshA_, 0);
    scope->setVertexBuffer(meshB_, 1);
    scope->setVertexBuffer(meshC_, 2);
    scope->setVertexBuffer(meshAHigh_, 3);
    scope->setFragmentBytes(&block, sizeof block, 0);
    // One indirect draw record per written slot, read from the start of draws_ in the kernels'
    // slot order.
    scope->drawTrianglesIndirect(draws_, 0, written);
  }
  // Recorded only once both draws are encoded; encode zeroes it first, so a refused frame reports
  // 0.
  meshesDrawn_ = written;
  return true;
}

bool CheckmeadDoorPasses::encode(FramePasses& passes, RayFrameDoor& frame, const CheckmeadUniforms& block,
                                 const std::shared_ptr<DynamicBuffer>& tileBuffer,
                                 const CheckmeadButterflyRecord* butterflies, std::uint32_t butterflyCount) {
  meshesDrawn_ = 0;
  // Taking and zeroing asksReady_ makes each prepared upload feed a single encode; it is consumed
  // even when the frame is refused just after.
  const std::uint32_t prepared = std::exchange(asksReady_, 0);
  std::uint32_t written = tileBuffer ? prepared : 0;
  if (!frameFits(frame)) return false;
  // At most 16 butterflies, the slots left after kMeadowPlaces.
  const std::uint32_t flock = butterflies != nullptr ? std::min(16u, butterflyCount) : 0;
  // With nothing to write, the kernel pass is skipped, but the backdrop is still drawn.
  if ((written > 0 || flock > 0) && !writeMeshes(passes, block, tileBuffer, butterflies, flock, written)) return false;
  return drawMeadow(passes, frame, block, written);
}

}  // namespace lum
