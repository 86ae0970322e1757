// A painting's frame: its lamp groups traced, kept and taken up, then composed into one picture at the traced
// size, which the screen pass enlarges to the screen's shape. The picture is composed again only when what it is
// made from changed.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>

#include "os/Log.h"
#include "painting/ComposeDraws.h"
#include "painting/EncodeHold.h"
#include "painting/PaintingEffect.h"
#include "painting/SettledFilms.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The 16 by 10 picture's shape, and the wide picture's: 1200 high and 3.5555556 times as wide, made even.
constexpr float kPictureAspect = 1.6f;
constexpr float kWideAspect = 4266.0f / 1200.0f;
// How often, in traced frames, the log may say why the picture was composed again.
constexpr std::uint64_t kWhyEvery = 60;

}  // namespace

void PaintingEffect::encode(const FrameEncoder& encoder) {
  // Released on every way out of the encoding.
  EncodeHold hold(encoder.passes);
  if (encoder.passes == nullptr || encoder.size.width == 0 || encoder.size.height == 0 || bakes_.empty()) return;
  lookForWidePictures();
  for (PaintingCloth& cloth : cloths_) stepPaintingCloth(cloth, *encoder.passes);
  // Every trace pass reads the still cast, so it is made before the first.
  stillCast(*encoder.passes);
  const FrameEncoder traced{nullptr, {tracedWidth_, tracedHeight_}, encoder.passes};
  // Pictures kept by an earlier run are taken up even past the limit of traced frames: they are not traced here.
  for (std::size_t b = 0; b < bakes_.size(); ++b) takeUpKept(traced, b);
  const std::int64_t most = settings_.tracedFrames;
  if (most < 0 || tracedFrames_ < static_cast<std::uint64_t>(most)) {
    ++tracedFrames_;
    // Groups traced together each take a step a frame, and their passes are traced in batches after.
    for (int step = 0; step < (groupsKernel_ ? groupCount_ : 1); ++step) traceAndKeep(traced);
    if (groupsKernel_) batches_.trace(*encoder.passes, *device_, groupsKernel_, name_);
  }
  measureCleanness(*encoder.passes);
  makeShownMaps(*encoder.passes);
  placeRowBoxes();
  liveScale_ = liveScaleFor(liveDivisor_.divisor, liveDivisor_.followsTrace,
                            {bakes_[0]->width, bakes_[0]->height}, encoder.size);
  if (!(settings_.noCompose && picturesComposed_ > 0)) compose(*encoder.passes);
  if (description_.dropsSettledFilms) {
    dropSettledFilms(bakes_, kept_, {settleSeconds_, description_.raysAtMost},
                     {settings_.writesPlate && lastPlateFolder_.empty(), flatOut_, own_.isKeeping(), mayKeep(),
                      secondsTakenUp_},
                     *encoder.passes, name_, groupCount_);
  }
  keepShown(*encoder.passes);
  if (verbose() && grainMapMade_ && composeDrawn_) {
    const std::span<const std::unique_ptr<RaysBake>> shown(bakes_.data() + bakeOf(0),
                                                           static_cast<std::size_t>(groupCount_));
    grainLine_.frame(*device_, *encoder.passes, grainPasses_, shown, namedGroupCount(framing_), grainExposure(),
                     settings_.steerTile, name_);
  }
}

// One bake traced a frame, in the order of the stops, passing over the settled; the groups not yet shown go on
// smoothing; then at most one group is kept.
void PaintingEffect::traceAndKeep(const FrameEncoder& traced) {
  int tracedGroup = -1;
  // A painting that shows the pictures beside the program traces none of its groups.
  if (!paused_ && !smoothing_.tracesNone) {
    const int first = nextGroup_;
    int stepped = -1;
    for (std::size_t tries = 0; tries < bakes_.size() && stepped < 0; ++tries) {
      const int b = nextGroup_;
      nextGroup_ = bakeAfter(b);
      if (!settled(static_cast<std::size_t>(b))) stepped = b;
    }
    // With every group settled, the gatherings still follow the groups in turn, with the whole budget.
    currentGroup_ = stepped >= 0 ? stepped : first;
    const auto b = static_cast<std::size_t>(currentGroup_);
    const bool waited = stepped >= 0 && waitsForGatherings(b);
    std::uint32_t pixels = waited ? pixelsFor(*bakes_[b]) : 0;
    framesWaited_ += waited ? 1 : 0;
    if (stepped >= 0 && !waited) {
      pixels = traceGroup(traced, b);
      tracedGroup = stepped;
    }
    const float aspect = static_cast<float>(tracedWidth_) / static_cast<float>(tracedHeight_);
    if (!settings_.noGather) gather(traced, b, aspect, gatheringBudget(b, waited, pixels));
  }
  smoothUnshown(traced, tracedGroup);
  if (tracedGroup >= 0) keepWhileRunning(*traced.passes);
}

// A group's picture is judged clean only at the traced size: a first sweep's smaller film is no measure of it.
void PaintingEffect::measureCleanness(FramePasses& passes) {
  measurable_.resize(bakes_.size());
  for (std::size_t b = 0; b < bakes_.size(); ++b) {
    measurable_[b] = firstSweeps_[b].atSize && atTracedSize(*bakes_[b]) ? 1 : 0;
  }
  const CleanGroups::Rested rested =
      clean_.frame(*device_, passes, grainPasses_, bakes_, measurable_, grainExposure(), settings_.steerTile);
  if (rested.bake < 0 || !verbose()) return;
  logOut("painting: %s: group %d of %d clean at %" PRIu64 " rays a pixel, grain %.1f %%: it rests\n", name_.c_str(),
         groupOf(static_cast<std::size_t>(rested.bake)) + 1, groupCount_,
         bakes_[static_cast<std::size_t>(rested.bake)]->progress.raysPerPixel, rested.grain);
}

// Nothing is drawn when the picture would come out the same; with `composeEvery` above 1 a change of the draws'
// values alone is drawn only every that many frames, while a picture traced further is drawn at once.
bool PaintingEffect::composeSkipped(bool sameTarget) {
  const bool sameSize = frameKey_.width != 0 && frameKey_.width == composeKey_.width &&
                        frameKey_.height == composeKey_.height;
  if (sameTarget && sameSize && sameCompose(composeKey_, frameKey_)) {
    ++composesSkipped_;
    skippedInARow_ = std::min(skippedInARow_, 1048575) + 1;
    return true;
  }
  const auto sameEntry = [](const ComposePicture& a, const ComposePicture& b) { return a.values == b.values; };
  const bool samePictures = frameKey_.pictures.size() == composeKey_.pictures.size() &&
                            std::equal(frameKey_.pictures.begin(), frameKey_.pictures.end(),
                                       composeKey_.pictures.begin(), sameEntry);
  if (sameTarget && description_.composeEvery > 1 && skippedInARow_ + 1 < description_.composeEvery && sameSize &&
      samePictures) {
    ++composesSkipped_;
    ++skippedInARow_;
    return true;
  }
  skippedInARow_ = 0;
  return false;
}

void PaintingEffect::compose(FramePasses& passes) {
  buildComposeKey(frameKey_);
  const std::uint32_t width = frameKey_.width, height = frameKey_.height;
  const bool sameTarget = composed_ && composed_->description().width == width &&
                          composed_->description().height == height;
  if (composeSkipped(sameTarget)) return;
  if (settings_.keyWhy && sameTarget && tracedFrames_ % kWhyEvery == 0) {
    logOut("%s: composed again by its %s.\n", kTag, composedAgainBy(composeKey_, frameKey_).c_str());
  }
  composeDrawn_ = false;
  composeKey_.width = composeKey_.height = 0;
  composeKey_.pictures.clear();
  if (width == 0 || height == 0) return;
  if (!sameTarget) {
    composed_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
    if (!composed_) return;
  }
  describePicturePass(onePicturePass_, "painting: the one picture", composed_.get(), LoadAction::DontCare,
                      !(liveScale_ > 1.0f) && readsInPlace());
  composeCast(passes);
  if ((frameKey_.draws[3].on || frameKey_.draws[4].on) && !partIsOff("plate")) platePass(passes, {width, height});
  if (!partIsOff("cloths")) clothPasses(passes, {width, height});
  if (!partIsOff("held")) heldPass(passes);
  smallerLivePass(passes);
  const std::vector<const RenderTarget*>& reads = picturesRead(composed_.get());
  onePicturePass_.reads.assign(reads.begin(), reads.end());
  std::unique_ptr<PassScope> scope = passes.renderPass(onePicturePass_);
  if (!scope) return;
  composeDrawn_ = drawOnePicture(*scope);
  composeKey_ = frameKey_;
  ++picturesComposed_;
  scope.reset();
  lensPass(passes);
}

// What the screen shows: the composed picture, or that picture seen through the lens where the lens drew it.
const std::shared_ptr<RenderTarget>& PaintingEffect::shownPicture() const {
  return lensDrawn_ && lensPicture_ ? lensPicture_ : composed_;
}

// The screen pass reads the composed picture after this frame's writes; the frame holds it until it completes.
void PaintingEffect::keepShown(FramePasses& passes) {
  if (!composeDrawn_ || !composed_) return;
  passes.keep(shownPicture());
  keepShownMaps(passes);
}

void PaintingEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  if (screen.depthOff) scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (composeDrawn_ && composed_) {
    shownOnce_ = true;
    const auto width = static_cast<float>(screen.size.width), height = static_cast<float>(screen.size.height);
    screenAspect_ = screen.size.height == 0 ? 1.0f : width / height;
    const float share = (widerShown_ ? kWideAspect : kPictureAspect) / std::max(screenAspect_, 0.01f);
    std::array<float, 40> block{};
    block[0] = 1.0f, block[1] = share, block[2] = 0.5f - 0.5f * share;
    scope.setPipeline(enlarge_);
    scope.setTexture(shownPicture()->readView(), 0);
    scope.setUniforms(block.data(), sizeof block);
    scope.drawFullscreenTriangle();
    drawMap(scope, share);
    return;
  }
  // Only dark frames after a first picture count: they are the ones a user sees as the painting going out.
  scope.setPipeline(dark_);
  scope.drawFullscreenTriangle();
  if (shownOnce_) ++darkFrames_;
}

std::shared_ptr<RenderTarget> PaintingEffect::pictureAsDrawn() { return composeDrawn_ ? shownPicture() : nullptr; }

}  // namespace lum
