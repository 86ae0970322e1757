// What a painting's one picture is drawn from each frame, and its draws: the lamp groups weighed by the music,
// the moving things blended at their live phases from their gatherings, the painted thing, and the live-thing
// rows' own fragments over them, drawn at the picture's size or smaller and laid over it enlarged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "painting/ComposeDraws.h"
#include "painting/PaintingEffect.h"
#include "painting/SettledFilms.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

std::uint64_t handleOf(const void* pointer) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint64_t floatBits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

ComposePicture pictureEntry(const RaysBake& bake) {
  return {{handleOf(groupPicture(bake)), static_cast<std::uint64_t>(bake.round), bake.progress.raysPerPixel,
           bake.progress.passes}};
}

// A box placed for a traced size, in pixels of a picture of another size (a group's first sweep is smaller).
std::array<float, 4> boxIn(const PixelBox& box, std::uint32_t forWidth, std::uint32_t forHeight,
                           std::uint32_t width, std::uint32_t height) {
  if (!box.has || forWidth == 0 || forHeight == 0) return {};
  const float sx = static_cast<float>(width) / static_cast<float>(forWidth);
  const float sy = static_cast<float>(height) / static_cast<float>(forHeight);
  return {static_cast<float>(box.x) * sx, static_cast<float>(box.y) * sy,
          static_cast<float>(box.x + box.width) * sx, static_cast<float>(box.y + box.height) * sy};
}

// A box in the picture's pixels as it lies on a picture `scale` times smaller (the same box for a scale of 1).
std::array<float, 4> scaledBox(const std::array<float, 4>& box, float scale) {
  const float by = scale > 1.0f ? 1.0f / scale : 1.0f;
  return {box[0] * by, box[1] * by, box[2] * by, box[3] * by};
}

float fraction(double value) {
  return std::isfinite(value) ? static_cast<float>(value - std::floor(value)) : 0.0f;
}

}  // namespace

std::array<float, 4> PaintingEffect::thingBox(const MovingThing& thing, std::uint32_t width,
                                              std::uint32_t height) const {
  const PixelBox box{thing.hasBox, thing.boxX, thing.boxY, thing.boxWidth, thing.boxHeight};
  return boxIn(box, thing.boxForWidth, thing.boxForHeight, width, height);
}

// A moving thing is shown at its phase once its gatherings have caught up with its groups.
bool PaintingEffect::thingShown(const MovingThing& thing, const std::shared_ptr<Pipeline>& pipeline) const {
  return thing.caughtUp && thing.hasBox && !thing.gatherings.empty() && pipeline != nullptr;
}

// Draws 0 and 1: the stirred things between the two gathering levels their phases lie between.
void PaintingEffect::stirDraw(ComposeState& key, int slot, float phase) const {
  const MovingThing& thing = things_[static_cast<std::size_t>(slot)];
  ComposeDraw& draw = key.draws[static_cast<std::size_t>(slot)];
  if (!thingShown(thing, thingPasses_.stir)) return;
  const StirLevels levels = stirLevels(phase, thing.levels, thing.hasBox);
  draw.on = 1;
  draw.levelA = levels.levelA, draw.levelB = levels.levelB;
  if (slot != 0) copyComposeHead(draw.uniforms, key.draws[0].uniforms);
  draw.uniforms.rows[5] = thingBox(thing, key.width, key.height);
  draw.uniforms.rows[6] = {levels.blend, 3.0f, slot == 0 ? 0.0f : 1.0f, 0.0f};
}

// Draw 2: the painted thing, its area's aspect from its hook, how far round it is turned and what it shows.
void PaintingEffect::paintedDraw(ComposeState& key) const {
  const MovingThing& thing = things_[2];
  if (!thingShown(thing, thing.pipeline)) return;
  ComposeDraw& draw = key.draws[2];
  draw.on = 1;
  draw.levelA = 0, draw.levelB = 1;
  copyComposeHead(draw.uniforms, key.draws[0].uniforms);
  // A hook that follows a live value tells its fragment that value where others tell their area's aspect.
  float told = 1.0f;
  if (thing.hook->phaseSource >= 0) {
    told = levels_.paintedPhase;
  } else if (thing.hook->phase != nullptr) {
    told = thing.hook->phase(framing_);
  }
  if (!(std::isfinite(told) && told > 0)) told = 1.0f;
  draw.uniforms.rows[5] = thingBox(thing, key.width, key.height);
  draw.uniforms.rows[6] = {told, 3.0f, 1.0f, fraction(levels_.roundTurn)};
  const PaintedPictures& shown = painted_;
  draw.uniforms.rows[7] = {static_cast<float>(shown.source), shown.fade, levels_.paintedPair[0],
                           levels_.paintedPair[1]};
  draw.uniforms.rows[8] = shown.videoRect;
}

// Draws 3 and 4: a live-thing row, when it may be drawn, with the values its fragment reads.
void PaintingEffect::liveRowDraw(ComposeState& key, int slot) const {
  const auto k = static_cast<std::size_t>(slot);
  const LiveThingRow* row = liveRows_[k];
  if (row == nullptr || !livePipelines_[k]) return;
  const PaintingCloth& cloth = cloths_[k];
  if (row->cloth != nullptr && (!cloth.cloth || !cloth.stepped)) return;
  const MovingThing& thing = things_[3 + k];
  if (!thing.caughtUp || (!row->drawnUngathered && (!thing.hasBox || thing.gatherings.empty()))) return;
  const RowBoxes& boxes = rowBoxes_[k];
  if (!boxes.second.has) return;
  const std::array<float, 64>& values = liveValues_.values[k];
  const bool awake = row->cloth != nullptr || row->alwaysAwake || liveRowAwake(*row, values);
  ComposeDraw& draw = key.draws[3 + k];
  draw.on = 1;
  draw.levelA = 0, draw.levelB = 1;
  copyComposeHead(draw.uniforms, key.draws[0].uniforms);
  draw.uniforms.rows[5] = boxIn(boxes.second, boxes.forWidth, boxes.forHeight, key.width, key.height);
  draw.uniforms.rows[6] = {0.0f, 3.0f, 1.0f, 0.0f};
  key.liveValues[k].assign(values.begin(), values.begin() + liveValuesKept(*row));
  // A row asleep in silence is the still picture's: drawn at rest rather than left out.
  if (!awake) restLiveValues(*row, key.liveValues[k]);
  // Each new step of the cloth composes the picture again.
  if (row->cloth != nullptr) key.pictures.push_back({{handleOf(cloth.cloth.get()), cloth.steps, 0, 0}});
}

// This frame's record of what the one picture is made from: the first group's picture size, the draws' blocks,
// the live rows' values, and every picture the draws read with its progress.
void PaintingEffect::buildComposeKey(ComposeState& key) const {
  const RaysBake& first = *bakes_[bakeOf(0)];
  key.width = first.width, key.height = first.height;
  key.draws = {};
  fillComposeHead(key.draws[0].uniforms, framing_, levels_.weights, groupCount_, namedGroupCount(framing_));
  key.pictures.clear();
  for (std::vector<float>& values : key.liveValues) values.clear();
  stirDraw(key, 0, levels_.stir);
  const PaintedThingHook* second = things_[1].hook;
  stirDraw(key, 1, second != nullptr && second->smoothstep == 1 ? easedPhase(levels_.stir2) : levels_.stir2);
  paintedDraw(key);
  liveRowDraw(key, 0);
  liveRowDraw(key, 1);
  if (description_.swings) key.pictures.push_back({{0, floatBits(static_cast<float>(swingDegrees())), 0, 0}});
  if (!framing_.cameras.empty()) key.pictures.push_back({{1, static_cast<std::uint64_t>(currentStop_), 0, 0}});
  for (const std::unique_ptr<RaysBake>& bake : bakes_) key.pictures.push_back(pictureEntry(*bake));
  for (const MovingThing& thing : things_) {
    for (const std::unique_ptr<RaysBake>& gathering : thing.gatherings) {
      key.pictures.push_back(pictureEntry(*gathering));
    }
  }
  // A new picture, a change's step or a new video frame composes the picture again.
  if (key.draws[2].on && painted_.source != 0) {
    key.pictures.push_back({{handleOf(painted_.picture.get()), handleOf(painted_.previous.get()),
                             painted_.videoFramesShown, 0}});
    key.pictures.push_back({{handleOf(painted_.videoFrame.get()), 0, 0, 0}});
  }
}

// The live-thing rows' second boxes (where their live things reach) and cloth boxes, once a traced size.
void PaintingEffect::placeRowBoxes() {
  const auto height = static_cast<float>(std::max<std::uint32_t>(tracedHeight_, 1));
  const float aspect = static_cast<float>(tracedWidth_) / height, pad = 5.0f / height;
  for (std::size_t k = 0; k < 2; ++k) {
    const LiveThingRow* row = liveRows_[k];
    RowBoxes& boxes = rowBoxes_[k];
    if (row == nullptr || (boxes.forWidth == tracedWidth_ && boxes.forHeight == tracedHeight_)) continue;
    const ThingBoxFunction reach = row->reachBox != nullptr ? row->reachBox : row->box;
    boxes.second = reach != nullptr ? placeBox(reach(framing_, aspect, pad), tracedWidth_, tracedHeight_) : PixelBox{};
    const ThingBoxFunction covered = row->cloth != nullptr ? row->cloth->box : nullptr;
    boxes.cloth =
        covered != nullptr ? placeBox(covered(framing_, aspect, pad), tracedWidth_, tracedHeight_) : boxes.second;
    boxes.forWidth = tracedWidth_, boxes.forHeight = tracedHeight_;
  }
}

// Every picture a composing pass may read, but `own`, the target of the pass that asks.
const std::vector<const RenderTarget*>& PaintingEffect::picturesRead(const RenderTarget* own) {
  picturesRead_.clear();
  const auto add = [this, own](const RenderTarget* picture) {
    if (picture != nullptr && picture != own) picturesRead_.push_back(picture);
  };
  for (const std::unique_ptr<RaysBake>& bake : bakes_) add(groupPicture(*bake));
  add(standIn_);
  for (const MovingThing& thing : things_) {
    for (const std::unique_ptr<RaysBake>& gathering : thing.gatherings) add(groupPicture(*gathering));
  }
  for (const std::shared_ptr<RenderTarget>& eye : plate_.eyeNow) add(eye.get());
  add(heldPicture_.get());
  add(smallerLive_.get());
  add(plate_.targetA.get());
  add(plate_.targetB.get());
  for (const PaintingCloth& cloth : cloths_) {
    add(cloth.seenTriangles.get());
    add(cloth.coverTarget.get());
  }
  return picturesRead_;
}

// A group's picture; while the compose is rehearsed, the stand-in where it has none yet.
const RenderTarget* PaintingEffect::pictureOrStandIn(const RaysBake& bake) const {
  const RenderTarget* picture = groupPicture(bake);
  return picture != nullptr ? picture : standIn_;
}

// On a device that draws with the processor a pipeline's code is compiled at its first draw, and the one picture's
// passes (the compose, the live rows and what they hold) are first drawn when the first group shows, a few frames
// after the painting opened: compiling them then held the frame loop for more than a second. At the opening's
// first frame they are drawn once at the traced size into a picture that is then let go, the picture the group
// traced first develops, of the kind every group's picture is, standing in for theirs; the held and smaller live
// pictures they also draw are drawn whole again every frame, and nothing the painting keeps from frame to frame
// (its cast, plate, cloths and lens) is stepped.
void PaintingEffect::rehearseCompose(FramePasses& passes) {
  const auto traced = static_cast<std::size_t>(currentGroup_);
  if (composeDrawn_ || traced >= bakes_.size() || !bakes_[traced]->developed || tracedWidth_ == 0 ||
      tracedHeight_ == 0) {
    return;
  }
  const std::shared_ptr<RenderTarget> scratch =
      device_->createRenderTarget(describePicture(tracedWidth_, tracedHeight_, PixelFormat::RGBA16Float));
  if (!scratch) return;
  const ComposeState shown = frameKey_;
  frameKey_.width = tracedWidth_, frameKey_.height = tracedHeight_;
  standIn_ = bakes_[traced]->developed.get();
  heldPass(passes);
  smallerLivePass(passes);
  describePicturePass(onePicturePass_, "painting: the one picture, rehearsed", scratch.get(), LoadAction::DontCare,
                      !(liveScale_ > 1.0f) && readsInPlace());
  const std::vector<const RenderTarget*>& reads = picturesRead(scratch.get());
  onePicturePass_.reads.assign(reads.begin(), reads.end());
  if (std::unique_ptr<PassScope> scope = passes.renderPass(onePicturePass_)) drawOnePicture(*scope);
  passes.keep(scratch);
  standIn_ = nullptr;
  frameKey_ = shown;
}

// Group g's picture of the stop shown at slot g, and the first group's at the slots past the count; false, with
// nothing more bound, at the first group that has no picture yet. A swinging painting whose pictures from the eye
// now were made this frame binds those instead.
bool PaintingEffect::bindGroupPictures(PassScope& scope) {
  const bool swung = plate_.eyeReady && plate_.eyeNow.size() == static_cast<std::size_t>(groupCount_);
  const RenderTarget* first = nullptr;
  for (int g = 0; g < groupCount_; ++g) {
    const RenderTarget* picture =
        swung ? plate_.eyeNow[static_cast<std::size_t>(g)].get() : pictureOrStandIn(*bakes_[bakeOf(g)]);
    if (picture == nullptr) return false;
    if (first == nullptr) first = picture;
    scope.setTexture(picture->readView(), static_cast<std::uint32_t>(g));
  }
  for (int g = groupCount_; g < kMostLampGroups; ++g) {
    scope.setTexture(first->readView(), static_cast<std::uint32_t>(g));
  }
  return true;
}

// A thing's two gathering levels for every group at slots 16 and 32 on; a thing without gatherings gives each
// group's own picture at both.
// The painted thing and a live-thing row draw from the start: where a gathering has no picture yet, its group's
// smoothed picture stands in for it.
bool PaintingEffect::bindGatherings(PassScope& scope, const MovingThing& thing, int levelA, int levelB,
                                    bool groupsStandIn) {
  for (int g = 0; g < kMostLampGroups; ++g) {
    const int h = g < groupCount_ ? g : 0;
    const RenderTarget* own = pictureOrStandIn(*bakes_[static_cast<std::size_t>(h)]);
    const RenderTarget* a = nullptr;
    const RenderTarget* b = nullptr;
    if (thing.gatherings.empty()) {
      a = b = own;
    } else {
      const auto at = [this, &thing, h](int level) {
        const auto j = static_cast<std::size_t>(h * (thing.levels + 1) + std::clamp(level, 0, thing.levels));
        return pictureOrStandIn(*thing.gatherings[j]);
      };
      a = at(levelA), b = at(levelB);
      if (groupsStandIn && a == nullptr) a = own;
      if (groupsStandIn && b == nullptr) b = own;
    }
    if (a == nullptr || b == nullptr) return false;
    scope.setTexture(a->readView(), static_cast<std::uint32_t>(16 + g));
    scope.setTexture(b->readView(), static_cast<std::uint32_t>(32 + g));
  }
  return true;
}

// The one picture: the lamp groups weighed (with the first moving thing stirred), the second moving thing and the
// painted thing over it in their boxes, then the live things; false when a group has no picture yet, so that a
// lamp never flickers in as its group first shows.
bool PaintingEffect::drawOnePicture(PassScope& scope) {
  if (groupCount_ < 1 || !bindGroupPictures(scope)) return false;
  const ComposeState& key = frameKey_;
  const bool stirs = !partIsOff("stirs");
  const ComposeDraw& base = key.draws[0];
  const bool stirred = stirs && base.on && bindGatherings(scope, things_[0], base.levelA, base.levelB);
  scope.setPipeline(stirred ? thingPasses_.stir : compose_);
  scope.setUniforms(&base.uniforms, sizeof base.uniforms);
  scope.drawFullscreenTriangle();
  const ComposeDraw& second = key.draws[1];
  if (stirs && second.on && bindGatherings(scope, things_[1], second.levelA, second.levelB)) {
    drawInBox(scope, thingPasses_.stir, second);
  }
  if (key.draws[2].on && !partIsOff("painted") && bindGatherings(scope, things_[2], 0, 1, true)) {
    scope.setFragmentBytes(&frameBlock_, sizeof frameBlock_, 1);
    bindPaintedPictures(scope);
    drawInBox(scope, things_[2].pipeline, key.draws[2]);
  }
  const bool liveOn = key.draws[3].on || key.draws[4].on;
  if (!(liveScale_ > 1.0f)) {
    if (!partIsOff("live")) drawLiveRows(scope);
  } else if (liveOn && smallerLive_ && liveEnlarge_) {
    std::array<float, 40> block{};
    block[0] = 1.0f / liveScale_;
    scope.setPipeline(liveEnlarge_);
    scope.setTexture(smallerLive_->readView(), 0);
    scope.setUniforms(block.data(), sizeof block);
    scope.drawFullscreenTriangle();
  }
  return true;
}

// The painted thing's picture at 48, the one it replaces at 49 and at 50 what it falls back on: the video's frame,
// else the picture, else the blank picture; a slot without its own picture takes that one.
void PaintingEffect::bindPaintedPictures(PassScope& scope) {
  const Texture* fallback = painted_.videoFrame ? painted_.videoFrame.get()
                            : painted_.picture  ? painted_.picture.get()
                                                : thingPasses_.noPictures.get();
  if (fallback == nullptr) return;
  const Texture* picture = painted_.picture ? painted_.picture.get() : fallback;
  const Texture* previous = painted_.previous ? painted_.previous.get() : fallback;
  scope.setTexture(picture->readView(), 48);
  scope.setTexture(previous->readView(), 49);
  scope.setTexture(fallback->readView(), 50);
}

void PaintingEffect::drawInBox(PassScope& scope, const std::shared_ptr<Pipeline>& pipeline, const ComposeDraw& draw) {
  scope.setScissor(scissorOfBox(draw.uniforms.rows[5]));
  scope.setPipeline(pipeline);
  scope.setUniforms(&draw.uniforms, sizeof draw.uniforms);
  scope.drawFullscreenTriangle();
  scope.setScissor({});
}

// Each live-thing row drawn this frame, by its own fragment over what is there, with its values and boxes.
void PaintingEffect::drawLiveRows(PassScope& scope) {
  const ComposeState& key = frameKey_;
  for (std::size_t k = 0; k < 2; ++k) {
    const ComposeDraw& draw = key.draws[3 + k];
    const MovingThing& thing = things_[3 + k];
    if (!draw.on || !bindGatherings(scope, thing, 0, 1, true)) continue;
    const RowBoxes& boxes = rowBoxes_[k];
    liveBytes_ = liveBytes(key.liveValues[k], thingBox(thing, key.width, key.height), liveScale_);
    const PixelBox& corner = boxes.cloth.has ? boxes.cloth : boxes.second;
    const std::array<float, 4> cornerBox = boxIn(corner, boxes.forWidth, boxes.forHeight, key.width, key.height);
    liveBytes_.info[2] = cornerBox[0], liveBytes_.info[3] = cornerBox[1];
    scope.setPipeline(livePipelines_[k]);
    scope.setUniforms(&draw.uniforms, sizeof draw.uniforms);
    scope.setFragmentBytes(&liveBytes_, sizeof liveBytes_, 1);
    scope.setFragmentBytes(&frameBlock_, sizeof frameBlock_, 2);
    if (randomNumbers_) scope.setFragmentBuffer(randomNumbers_, 19);
    if (heldPicture_) scope.setTexture(heldPicture_->readView(), 48);
    bindCast(scope, k);
    bindCloth(scope, k);
    if (plate_.targetA && plate_.targetB) {
      scope.setTexture(plate_.targetA->readView(), 50);
      scope.setTexture(plate_.targetB->readView(), 51);
    }
    // The row's things lie within the box they reach, so only its pixels run the row's fragment: on a device that
    // draws with the processor the rest of the picture would cost as much and draw nothing.
    scope.setScissor(scissorOfBox(scaledBox(draw.uniforms.rows[5], liveScale_)));
    scope.drawFullscreenTriangle();
    scope.setScissor({});
  }
}

// The first row's live things read the cast made from its values (or the still cast where it keeps that one);
// a second row reads it only when the first keeps its cast still.
void PaintingEffect::bindCast(PassScope& scope, std::size_t row) {
  if (!cast_.kernel || liveRows_[0] == nullptr) return;
  const bool kept = liveRows_[0]->castKept;
  if (row != 0 && !kept) return;
  const std::shared_ptr<Buffer>& shown = kept ? cast_.still : cast_.live;
  if (shown) scope.setFragmentBuffer(shown, 3);
  if (cast_.still) scope.setFragmentBuffer(cast_.still, 4);
}

// A row's cloth as its live draw reads it: where it lies and which triangle the eye sees at each pixel of its box,
// in place of the held picture, and its cover.
void PaintingEffect::bindCloth(PassScope& scope, std::size_t row) {
  const PaintingCloth& slot = cloths_[row];
  if (!slot.cloth) return;
  const Cloth& cloth = *slot.cloth;
  // The cloth's buffers are there from its opening; the picture of it as the eye sees it only once it was seen.
  scope.setFragmentBuffer(cloth.buffers[kClothPositions], 5);
  scope.setFragmentBuffer(cloth.buffers[kClothTriangleIndices], 6);
  if (slot.rest) scope.setFragmentBuffer(slot.rest, 7);
  scope.setFragmentBuffer(cloth.buffers[kClothNormals], 8);
  const Texture* blank = thingPasses_.noPictures.get();
  if (slot.seenTriangles) {
    scope.setTexture(slot.seenTriangles->readView(), 48);
  } else if (blank != nullptr) {
    scope.setTexture(blank->readView(), 48);
  }
  if (slot.coverTarget) scope.setTexture(slot.coverTarget->readView(), 49);
}

// Live things drawn smaller than the picture: on a picture of their own, cleared, that the one picture lays over
// itself enlarged.
void PaintingEffect::smallerLivePass(FramePasses& passes) {
  const ComposeState& key = frameKey_;
  if (!(liveScale_ > 1.0f) || !(key.draws[3].on || key.draws[4].on)) return;
  const PixelSize size = smallerLiveSize({key.width, key.height}, liveScale_);
  if (!smallerLive_ || smallerLive_->description().width != size.width ||
      smallerLive_->description().height != size.height) {
    smallerLive_ = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
    if (!smallerLive_) return;
  }
  describePicturePass(smallerPass_, "painting: its live draws, smaller", smallerLive_.get(), LoadAction::Clear,
                      readsInPlace());
  const std::vector<const RenderTarget*>& reads = picturesRead(smallerLive_.get());
  smallerPass_.reads.assign(reads.begin(), reads.end());
  std::unique_ptr<PassScope> scope = passes.renderPass(smallerPass_);
  if (!scope || !bindGroupPictures(*scope) || partIsOff("live")) return;
  drawLiveRows(*scope);
}

// What is the same for every pixel of the first row's live draws, worked out once a frame into the held picture
// that they then read.
void PaintingEffect::heldPass(FramePasses& passes) {
  const ComposeState& key = frameKey_;
  if (!held_ || !heldPicture_ || !key.draws[3].on || blocks_.empty()) return;
  describePicturePass(heldPass_, "painting: what is the same for every pixel", heldPicture_.get(), LoadAction::Clear,
                      false);
  const std::vector<const RenderTarget*>& reads = picturesRead(heldPicture_.get());
  heldPass_.reads.assign(reads.begin(), reads.end());
  std::unique_ptr<PassScope> scope = passes.renderPass(heldPass_);
  if (!scope || !bindGroupPictures(*scope)) return;
  liveBytes_ = liveBytes(key.liveValues[0], thingBox(things_[3], key.width, key.height), liveScale_);
  scope->setPipeline(held_);
  scope->setUniforms(&key.draws[3].uniforms, sizeof key.draws[3].uniforms);
  scope->setFragmentBytes(&liveBytes_, sizeof liveBytes_, 1);
  scope->setFragmentBytes(&frameBlock_, sizeof frameBlock_, 2);
  scope->drawFullscreenTriangle();
}

bool PaintingEffect::readsInPlace() const {
  return std::any_of(liveRows_.begin(), liveRows_.end(),
                     [](const LiveThingRow* row) { return row != nullptr && row->oneAndSmaller; });
}

}  // namespace lum
