/*
 * Builds a group's grain maps through four chained full-screen passes, each reading the target the
 * one before wrote: a guide at picture size, then the tile map, grain map and importance map at
 * one texel a tile. All four share one parameter block. `steer` runs a fifth pass from the
 * importance map a make left into the record's steering picture. Targets are kept between calls
 * and remade only when their size changes.
 */
#include "painting/GrainMaps.h"

#include <algorithm>

#include "painting/SteeringRecord.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Every target is four 32-bit floats a texel.
std::shared_ptr<RenderTarget> floats(RenderDevice& device, std::uint32_t width, std::uint32_t height) {
  return device.createRenderTarget(describePicture(width, height, PixelFormat::RGBA32Float));
}

// A missing target never matches, so a failed creation is tried again on the next call.
bool matches(const std::shared_ptr<RenderTarget>& picture, std::uint32_t width, std::uint32_t height) {
  return picture && picture->description().width == width && picture->description().height == height;
}

// One grain pass from `source` into `target`.
bool grainPass(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline, RenderTarget& source,
               RenderTarget& target, const void* block, std::size_t bytes, const char* label) {
  RenderTarget* const reads[] = {&source};
  // No scope means nothing is drawn and the chain reports false.
  std::unique_ptr<PassScope> scope = openBakePass(passes, target, label, reads);
  if (!scope) return false;
  scope->setPipeline(pipeline);
  scope->setTexture(source.readView(), 0);
  scope->setUniforms(block, bytes);
  scope->drawFullscreenTriangle();
  return true;
}

}  // namespace

bool GrainMaps::sized(RenderDevice& device, std::uint32_t width, std::uint32_t height, std::int32_t tileSide) {
  const auto side = static_cast<std::uint32_t>(std::clamp(tileSide, 1, 64));
  // Tile counts round up. Example: 1920×1080 with side 16 gives 120×68 tiles.
  const std::uint32_t across = (width + side - 1) / side, down = (height + side - 1) / side;
  if (!matches(guide_, width, height)) guide_ = floats(device, width, height);
  for (std::shared_ptr<RenderTarget>* map : {&tiles_, &grainMap_, &importance_}) {
    if (!matches(*map, across, down)) *map = floats(device, across, down);
  }
  block_.tileSide = static_cast<float>(side);
  block_.width = static_cast<float>(width), block_.height = static_cast<float>(height);
  block_.tilesAcross = static_cast<float>(across), block_.tilesDown = static_cast<float>(down);
  // False when any target could not be made; the block is updated either way.
  return guide_ && tiles_ && grainMap_ && importance_;
}

bool GrainMaps::make(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, const RaysBake& bake,
                     float exposure, std::int32_t tileSide) {
  // A bake with no film or no rays yet leaves the maps untouched.
  if (!bake.film || bake.progress.raysPerPixel == 0) return false;
  return makeFrom(device, passes, grain, *bake.film, bake.progress.raysPerPixel, exposure, tileSide);
}

bool GrainMaps::makeShown(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, const RaysBake& bake,
                          float exposure, std::int32_t tileSide) {
  if (bake.progress.raysPerPixel == 0) return false;
  // A rays value of 0 tells the passes the source is a smoothed picture, not a film.
  if (bake.smoothed && bake.smoothedCurrent()) return makeFrom(device, passes, grain, *bake.smoothed, 0, exposure, tileSide);
  return make(device, passes, grain, bake, exposure, tileSide);
}

bool GrainMaps::makeFrom(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, RenderTarget& source,
                         std::uint64_t rays, float exposure, std::int32_t tileSide) {
  // All four make passes must exist, since each reads the one before.
  if (!grain.guide || !grain.tile || !grain.block || !grain.rank) return false;
  const TextureDescription& picture = source.description();
  if (!sized(device, picture.width, picture.height, tileSide)) return false;
  block_.rays = static_cast<float>(rays);
  // A negative exposure is clamped to 0.
  block_.exposure = std::max(exposure, 0.0f);
  // `&&` stops the chain at the first pass that fails, so the later targets keep what they held.
  return grainPass(passes, grain.guide, source, *guide_, &block_, sizeof block_, "painting: its grain") &&
         grainPass(passes, grain.tile, *guide_, *tiles_, &block_, sizeof block_, "painting: its grain by tiles") &&
         grainPass(passes, grain.block, *tiles_, *grainMap_, &block_, sizeof block_, "painting: its grain map") &&
         grainPass(passes, grain.rank, *grainMap_, *importance_, &block_, sizeof block_,
                   "painting: its importance map");
}

bool GrainMaps::steer(RenderDevice& device, FramePasses& passes, const GrainPasses& grain, SteeringRecord& record,
                      const RaysBake& bake, float share) {
  // Needs an importance map from an earlier make.
  if (!grain.steer || !importance_) return false;
  const TextureDescription& order = importance_->description();
  // The steering picture is sized to the importance map, one texel a tile.
  if (!matches(record.picture, order.width, order.height)) record.picture = floats(device, order.width, order.height);
  if (!record.picture) return false;
  // The share goes into a copy, so the make passes' block keeps its own share.
  Block block = block_;
  block.share = std::clamp(share, 0.0f, 1.0f);
  if (!grainPass(passes, grain.steer, *importance_, *record.picture, &block, sizeof block,
                 "painting: its steering")) {
    return false;
  }
  record.steered = true;
  // Records the rays and size the group had when steered, for later comparison by the record's
  // users.
  record.raysWhenSteered = bake.progress.raysPerPixel;
  record.width = bake.width, record.height = bake.height;
  return true;
}

}  // namespace lum
