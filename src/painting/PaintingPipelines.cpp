// The pipelines a painting draws its picture with, made at its opening: the compose, enlarge and dark passes, the
// lens of a swinging painting, the maps of its grain and the pass that steers its tracing, and the passes that lay
// its live draws over the picture.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "os/Log.h"
#include "painting/PaintingEffect.h"
#include "painting/SettleCurve.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {

std::shared_ptr<Pipeline> PaintingEffect::fullscreen(const std::string& fragment, PixelFormat format, bool blends) {
  return device_->createPipeline("fullscreenVertex", fragment, format, false, blends, false, false, 1);
}

// A pass the painting goes on without: asked for only where the graphics have its fragment, so that its absence
// is said once, by the painting, as what the picture lacks.
std::shared_ptr<Pipeline> PaintingEffect::optionalPass(const char* fragment, PixelFormat format, bool blends) {
  return device_->hasFunction(fragment) ? fullscreen(fragment, format, blends) : nullptr;
}

// A swinging painting with blur draws its stops through its own lens; without it the picture is shown sharp.
void PaintingEffect::makeLens() {
  if (!description_.swings || !(framing_.blur > 0)) return;
  const std::string fragment = name_ + "LensFragment";
  lens_ = fullscreen(fragment, PixelFormat::RGBA16Float, false);
  if (!lens_) {
    logErr("%s: %s: its lens's fragment %s could not be made; shown sharp.\n", kTag, name_.c_str(), fragment.c_str());
  }
}

bool PaintingEffect::makePicturePasses() {
  compose_ = fullscreen("paintingComposeFragment", PixelFormat::RGBA16Float, false);
  enlarge_ = fullscreen("paintingEnlargeFragment", PixelFormat::RGBA16Float, false);
  dark_ = fullscreen("raysDarkFragment", PixelFormat::RGBA16Float, false);
  composeDrawn_ = false;
  if (!compose_ || !enlarge_ || !dark_) {
    logErr("%s: its pipelines could not be built.\n", kTag);
    return false;
  }
  makeGrainAndSteering();
  steeringRecords_.assign(bakes_.size(), SteeringRecord{});
  TextureDescription nothing = describePicture(1, 1, PixelFormat::RGBA32Float);
  steersNothing_ = device_->createRenderTarget(nothing);
  if (!steersNothing_) {
    logErr("%s: the picture that steers nothing could not be made.\n", kTag);
    return false;
  }
  return true;
}

// The maps the x key shows and the pass that steers a traced group; either missing only lessens what is shown.
void PaintingEffect::makeGrainAndSteering() {
  struct GrainPass {
    const char* fragment;
    PixelFormat format;
    bool blends, checked;
  };
  static constexpr std::array<GrainPass, 7> kGrainPasses{{
      {"paintingGrainTileFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainOverFragment", PixelFormat::RGBA16Float, true, true},
      {"paintingGrainRankFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainBandsFragment", PixelFormat::RGBA32Float, false, false},
      {"paintingGrainBlockFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainGuideFragment", PixelFormat::RGBA32Float, false, true},
      {"paintingGrainAboveFragment", PixelFormat::RGBA32Float, false, false},
  }};
  grainMapMade_ = true;
  for (std::size_t i = 0; i < kGrainPasses.size(); ++i) {
    const GrainPass& pass = kGrainPasses[i];
    grain_[i] = optionalPass(pass.fragment, pass.format, pass.blends);
    if (pass.checked && !grain_[i]) grainMapMade_ = false;
  }
  grainPasses_ = {grain_[5], grain_[0], grain_[4], grain_[2], nullptr};
  settings_ = readPaintingSettings();
  levels_.lightsOn = settings_.lightsOn;
  mapMode_ = settings_.mapMode;
  levels_.sail = settings_.sail;
  settleSeconds_ = doneThreshold(std::getenv("LUM_PAINTING_DONE"), settleSeconds_);
  steering_ = optionalPass("paintingSteerFragment", PixelFormat::RGBA32Float, false);
  grainPasses_.steer = steering_;
  if (settings_.steer && !steering_) {
    logErr("%s: the steering's pass could not be built; the picture is traced alike.\n", kTag);
    settings_.steer = false;
  }
  if (!grainMapMade_) logErr("%s: the map of its grain could not be built; the x key will show nothing.\n", kTag);
}

// Live things drawn smaller than the picture are laid over it enlarged; a first row whose live draws read what is
// the same for every pixel of a frame has it held, worked out once a frame, in a picture of its own.
bool PaintingEffect::makeLiveEnlargeAndHeld() {
  if (liveDivisor_.divisor >= 2 || liveDivisor_.followsTrace) {
    liveEnlarge_ = fullscreen("paintingLiveEnlargeFragment", PixelFormat::RGBA16Float, true);
    if (!liveEnlarge_) {
      logErr("%s: the pipeline that lays its live draws over the picture could not be built.\n", kTag);
      return false;
    }
  }
  if (liveRows_[0] == nullptr || description_.heldFragment == nullptr) return true;
  held_ = fullscreen(description_.heldFragment, PixelFormat::RGBA32Float, false);
  if (!held_) {
    logErr("%s: the pipeline that holds what is the same for every pixel of a frame could not be built.\n", kTag);
    return false;
  }
  const auto count = static_cast<std::uint32_t>(std::max(description_.heldCount, 1));
  heldPicture_ = device_->createRenderTarget(describePicture(count, 1, PixelFormat::RGBA32Float));
  if (!heldPicture_) {
    logErr("%s: what its live draws read before what is the same for every pixel is made could not be made.\n",
           kTag);
    return false;
  }
  return true;
}

}  // namespace lum
