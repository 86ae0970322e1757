// The maps of how a painting's tracing goes, made on the frames they are shown, and the steering that sends a
// lamp group's next passes' extra rays to its grainiest tiles.
#include <algorithm>
#include <array>
#include <cmath>

#include "painting/PaintingEffect.h"
#include "painting/PaintingKeys.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"

namespace lum {
namespace {

constexpr std::uint32_t kSteeringSlot = 30;
// The steered row of a trace pass's block: the last of its 88.
constexpr std::size_t kSteerRow = 87;
// Pixels of a 16 by 16 tile, for the share of tiles a steered pass may trace.
constexpr double kTilePixels = 256;

}  // namespace

float PaintingEffect::grainExposure() const {
  return std::isfinite(framing_.stops) ? std::exp2(framing_.stops) * 0.82f : 0.0f;
}

// The maps shown follow the first lamp group of the stop shown, remade each frame a map is shown.
void PaintingEffect::makeShownMaps(FramePasses& passes) {
  if (mapMode_ == 0 || !grainMapMade_ || groupCount_ < 1) return;
  shownMaps_.make(*device_, passes, grainPasses_, *bakes_[bakeOf(0)], grainExposure(), settings_.steerTile);
}

// A steering made for a picture of another size, or for more rays than the picture has (it began again), no
// longer fits; a picture with a whole sweep more than its steering was made at is steered afresh.
bool PaintingEffect::steerBake(FramePasses& passes, std::size_t b, std::uint32_t pixels) {
  SteeringRecord& record = steeringRecords_[b];
  const RaysBake& bake = *bakes_[b];
  if (record.steered && (bake.width != record.width || bake.height != record.height ||
                         bake.progress.raysPerPixel < record.raysWhenSteered)) {
    record = SteeringRecord{std::move(record.picture)};
  }
  if (!atTracedSize(bake) || bake.progress.raysPerPixel == 0) return false;
  if (record.steered && bake.progress.raysPerPixel == record.raysWhenSteered) return true;
  const double all = static_cast<double>(bake.width) * bake.height;
  const auto share = static_cast<float>(pixels == 0 || all <= 0 ? 1.0 : std::min(1.0, pixels / all));
  return steerMaps_.make(*device_, passes, grainPasses_, bake, grainExposure(), settings_.steerTile) &&
         steerMaps_.steer(*device_, passes, grainPasses_, record, bake, share);
}

// The trace block of bake b: its own, with the last row steering where the bake is steered.
const PaintingParameters& PaintingEffect::tracedBlock(std::size_t b, bool steered) {
  traceBlock_ = blocks_[b];
  traceBlock_.rows[kSteerRow] = {0, 0, 0, 0};
  if (steered) {
    const auto seed = static_cast<float>(lampGroupSeed(groupOf(b)) % 1'000'000u);
    traceBlock_.rows[kSteerRow] = {1.0f, static_cast<float>(settings_.steerTile), 0.0f, seed};
  }
  return traceBlock_;
}

// What a steered pass was worth: its share of the picture's pixels, added to the steering's extra passes.
void PaintingEffect::countSteeredPass(std::size_t b, std::uint32_t pixels, std::uint64_t passesBefore) {
  const RaysBake& bake = *bakes_[b];
  steeredStep_ = bake.progress.passes > passesBefore;
  if (!steeredStep_) return;
  ++steeredPasses_;
  const double all = static_cast<double>(bake.width) * bake.height;
  steeringRecords_[b].extraPasses += pixels == 0 || all <= 0 ? 1.0 : std::min(1.0, pixels / all);
  steerTileShare_ = pixels == 0 ? 1e9f : static_cast<float>(pixels / kTilePixels);
}

void PaintingEffect::bindTraced(PassScope& scope) const {
  if (cast_.still) scope.setFragmentBuffer(cast_.still, 1);
  if (models_) models_->bindTo(scope);
  if (steeringBound_ != nullptr) scope.setTexture(steeringBound_->readView(), kSteeringSlot);
}

// The map over the painting where it sits on the screen: mode 3 the steering of the first group where it is
// steered, else its importance; mode 2 (and 4) the importance map; mode 1 the grain map.
void PaintingEffect::drawMap(EncodeScope& scope, float share) {
  if (mapMode_ == 0 || !grainMapMade_ || !grain_[1] || !shownMaps_.grainMap() || groupCount_ < 1) return;
  const SteeringRecord& first = steeringRecords_[bakeOf(0)];
  RenderTarget* map = shownMaps_.grainMap().get();
  if (mapMode_ >= 2 && shownMaps_.importanceMap()) map = shownMaps_.importanceMap().get();
  if (mapMode_ == 3 && first.steered && first.picture) map = first.picture.get();
  std::array<float, 96> block{};
  block[0] = steerTileShare_, block[1] = static_cast<float>(mapMode_ - 1);
  block[4] = share, block[5] = 0.5f - 0.5f * share;
  block[6] = static_cast<float>(bakes_[bakeOf(0)]->width), block[7] = static_cast<float>(bakes_[bakeOf(0)]->height);
  scope.setPipeline(grain_[1]);
  scope.setTexture(map->readView(), 0);
  scope.setUniforms(block.data(), sizeof block);
  scope.drawFullscreenTriangle();
}

// The maps the screen pass lays over the picture, kept until the frame completes.
void PaintingEffect::keepShownMaps(FramePasses& passes) {
  if (mapMode_ == 0 || !shownMaps_.grainMap()) return;
  passes.keep(shownMaps_.grainMap());
  if (shownMaps_.importanceMap()) passes.keep(shownMaps_.importanceMap());
  const SteeringRecord& first = steeringRecords_[bakeOf(0)];
  if (first.steered && first.picture) passes.keep(first.picture);
}

}  // namespace lum
