// A swinging painting's picture from the eye as the music turns it: a plate a stop, laid a band a frame, and each
// frame the lamp groups' pictures of the two stops around the eye's turn splatted towards it and blended into
// one picture a lamp group, which the one picture is composed from; a painting with blur then sees its composed
// picture through its lens.
#include <algorithm>
#include <array>
#include <cstdint>

#include "os/Log.h"
#include "painting/ComposeDraws.h"
#include "painting/PaintingEffect.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The swing is made from exactly this many lamp groups a stop: its kernel binds seven pictures of each stop.
constexpr int kSwungGroups = 7;

bool hasSize(const std::shared_ptr<RenderTarget>& target, PixelSize size) {
  return target && target->description().width == size.width && target->description().height == size.height;
}

}  // namespace

// Every stop's plate at the picture's size; a plate made again is laid again from its first row.
bool PaintingEffect::makeStopPlates(PixelSize picture) {
  PaintingPlate& plate = plate_;
  for (std::size_t s = 0; s < plate.stopPlatesA.size(); ++s) {
    if (hasSize(plate.stopPlatesA[s], picture)) continue;
    plate.stopPlatesA[s].reset();
    plate.stopPlatesB[s].reset();
    plate.stopRowsLaid[s] = 0;
    if (!makePlateTargets(*device_, picture.width, picture.height, plate.stopPlatesA[s], plate.stopPlatesB[s])) {
      logErr("%s: %s: its stop %d's plate, %u by %u, could not be made.\n", kTag, name_.c_str(),
             static_cast<int>(s) + 1, picture.width, picture.height);
      return false;
    }
  }
  return true;
}

// One band a frame: of the lower stop around the turn until it is whole, then the upper, then any other.
void PaintingEffect::layStopPlate(FramePasses& passes, PixelSize picture, SwingBetween between) {
  PaintingPlate& plate = plate_;
  const auto stops = static_cast<int>(plate.stopRowsLaid.size());
  const auto unlaid = [&plate, picture](int s) {
    return plate.stopRowsLaid[static_cast<std::size_t>(s)] < picture.height;
  };
  int stop = -1;
  if (between.lower < stops && unlaid(between.lower)) {
    stop = between.lower;
  } else if (between.lower + 1 < stops && unlaid(between.lower + 1)) {
    stop = between.lower + 1;
  } else {
    for (int s = 0; s < stops && stop < 0; ++s) stop = unlaid(s) ? s : -1;
  }
  const auto b = static_cast<std::size_t>(stop * groupCount_);
  if (stop < 0 || b >= blocks_.size()) return;
  const auto s = static_cast<std::size_t>(stop);
  plateBand(passes, picture, {*plate.stopPlatesA[s], *plate.stopPlatesB[s], plate.stopRowsLaid[s]}, blocks_[b]);
}

// The seven pictures from the eye now, kept while the picture's size holds, and the two splat buffers.
bool PaintingEffect::makeEyePictures(PixelSize picture) {
  PaintingPlate& plate = plate_;
  if (plate.eyeNow.size() != kSwungGroups || !hasSize(plate.eyeNow[0], picture)) {
    plate.eyeNow.clear();
    TextureDescription eye = describePicture(picture.width, picture.height, PixelFormat::RGBA16Float);
    eye.kernelWrites = 1;
    for (int g = 0; g < kSwungGroups; ++g) {
      std::shared_ptr<RenderTarget> target = device_->createRenderTarget(eye);
      if (!target) {
        plate.eyeNow.clear();
        return false;
      }
      plate.eyeNow.push_back(std::move(target));
    }
  }
  const std::size_t length = std::size_t{picture.width} * picture.height * 4;
  for (std::shared_ptr<Buffer>& splat : plate.splats) {
    if (!splat || splat->length() != length) splat = device_->createStorageBuffer(nullptr, length);
    if (!splat) return false;
  }
  return true;
}

// The stops' plates laid a band a frame; once both stops around the eye's turn are whole, the picture from the eye
// now is made this frame from their seven lamp groups.
void PaintingEffect::swingPass(FramePasses& passes, PixelSize picture) {
  PaintingPlate& plate = plate_;
  if (!makeStopPlates(picture)) return;
  const SwingBetween between = swingBetween(swingDegrees());
  layStopPlate(passes, picture, between);
  plate.eyeReady = false;
  const auto lower = static_cast<std::size_t>(between.lower), upper = lower + 1;
  if (upper >= plate.stopRowsLaid.size() || plate.stopRowsLaid[lower] < picture.height ||
      plate.stopRowsLaid[upper] < picture.height || groupCount_ != kSwungGroups) {
    return;
  }
  std::array<RenderTarget*, 2 * kSwungGroups> stopPictures{};
  for (int g = 0; g < kSwungGroups; ++g) {
    const auto i = static_cast<std::size_t>(g);
    const std::size_t low = lower * kSwungGroups + i, high = upper * kSwungGroups + i;
    if (high >= bakes_.size()) return;
    stopPictures[i] = bakes_[low]->bestPicture();
    stopPictures[kSwungGroups + i] = bakes_[high]->bestPicture();
    if (stopPictures[i] == nullptr || stopPictures[kSwungGroups + i] == nullptr) return;
  }
  if (!makeEyePictures(picture) || !passes.fill(plate.splats[0], 255) || !passes.fill(plate.splats[1], 255)) return;
  eyeNowPass(passes, picture, between, stopPictures);
}

void PaintingEffect::eyeNowPass(FramePasses& passes, PixelSize picture, SwingBetween between,
                                const std::array<RenderTarget*, 14>& stopPictures) {
  PaintingPlate& plate = plate_;
  const auto lower = static_cast<std::size_t>(between.lower), upper = lower + 1;
  KernelPassDescription& pass = eyePass_;
  pass.label = "painting: the picture from the eye now";
  pass.buffersWritten.assign({plate.splats[0].get(), plate.splats[1].get()});
  pass.targetsWritten.clear();
  for (const std::shared_ptr<RenderTarget>& eye : plate.eyeNow) pass.targetsWritten.push_back(eye.get());
  pass.targetsWritten.push_back(plate.targetA.get());
  pass.targetsWritten.push_back(plate.targetB.get());
  pass.reads.assign(stopPictures.begin(), stopPictures.end());
  for (const std::size_t s : {lower, upper}) {
    pass.reads.push_back(plate.stopPlatesA[s].get());
    pass.reads.push_back(plate.stopPlatesB[s].get());
  }
  std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
  if (!scope) return;
  const PaintingParameters& lowBlock = blocks_[lower * kSwungGroups];
  const PaintingParameters& highBlock = blocks_[upper * kSwungGroups];
  const auto width = static_cast<float>(picture.width), height = static_cast<float>(picture.height);
  const auto blocks = [&] {
    scope->setBytes(&frameBlock_, sizeof frameBlock_, 0);
    scope->setBytes(&lowBlock, sizeof lowBlock, 1);
    scope->setBytes(&highBlock, sizeof highBlock, 2);
  };
  // Each stop's plate splatted towards the eye now, the second after the first has written its buffer.
  for (std::size_t i = 0; i < 2; ++i) {
    const std::array<float, 4> step{between.blend, width, height, static_cast<float>(i)};
    scope->setPipeline(plate.splat);
    blocks();
    scope->setBytes(step.data(), sizeof step, 3);
    scope->setBuffer(plate.splats[i], 4);
    scope->setTexture(plate.stopPlatesA[i == 0 ? lower : upper]->readView(), 0);
    scope->dispatchThreads({picture.width, picture.height, 1}, pictureGroup(*plate.splat));
  }
  const std::array<float, 4> swing{between.blend, width, height, static_cast<float>(settings_.swingOnly)};
  scope->setPipeline(plate.swing);
  blocks();
  scope->setBytes(swing.data(), sizeof swing, 3);
  scope->setBuffer(plate.splats[0], 4);
  scope->setBuffer(plate.splats[1], 5);
  for (std::uint32_t j = 0; j < kSwungGroups; ++j) {
    scope->setTexture(stopPictures[j]->readView(), j);
    scope->setTexture(stopPictures[kSwungGroups + j]->readView(), j + kSwungGroups);
    scope->setWritableTexture(*plate.eyeNow[j], j + 18);
  }
  scope->setTexture(plate.stopPlatesA[lower]->readView(), 14);
  scope->setTexture(plate.stopPlatesB[lower]->readView(), 15);
  scope->setTexture(plate.stopPlatesA[upper]->readView(), 16);
  scope->setTexture(plate.stopPlatesB[upper]->readView(), 17);
  scope->setWritableTexture(*plate.targetA, 25);
  scope->setWritableTexture(*plate.targetB, 26);
  scope->dispatchThreads({picture.width, picture.height, 1}, pictureGroup(*plate.swing));
  plate.eyeReady = true;
}

// The composed picture through the swinging eye's lens, which the screen then shows in its place.
void PaintingEffect::lensPass(FramePasses& passes) {
  lensDrawn_ = false;
  if (!lens_ || !plate_.eyeReady || !composeDrawn_ || !composed_ || !plate_.targetA) return;
  const TextureDescription& shape = composed_->description();
  if (!hasSize(lensPicture_, {shape.width, shape.height})) {
    lensPicture_ = device_->createRenderTarget(shape);
    if (!lensPicture_) return;
  }
  describePicturePass(lensPass_, "painting: its lens", lensPicture_.get(), LoadAction::DontCare, false);
  lensPass_.reads.assign({composed_.get(), plate_.targetA.get()});
  std::unique_ptr<PassScope> scope = passes.renderPass(lensPass_);
  if (!scope) return;
  scope->setPipeline(lens_);
  scope->setTexture(composed_->readView(), 0);
  scope->setTexture(plate_.targetA->readView(), 1);
  scope->setFragmentBytes(&frameBlock_, sizeof frameBlock_, 0);
  scope->drawFullscreenTriangle();
  lensDrawn_ = true;
}

}  // namespace lum
