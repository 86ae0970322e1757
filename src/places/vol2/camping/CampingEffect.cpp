/*
 * Runs the camping place. create builds the fire, embers, scene passes, herd and develop pipeline
 * and refuses the effect should any of them fail. hear runs once a frame: it fits the picture size
 * and rebuilds the targets when it changes, advances the clock, detects surges, moves the dance,
 * sets the fire's cadence, spawns embers, follows the fire's light and fills the frame blocks,
 * then sets frameReady_. encode records passes only for a frame hear made ready, and drawToScreen
 * develops the picture once one has been drawn.
 */
#include "places/vol2/camping/CampingEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "effect/FrameDeadlines.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/SeedJitter.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/AppBundle.h"

namespace lum {
namespace {

constexpr std::uint32_t kPlaceTag = 0x43414D50;   // CAMP
constexpr std::uint32_t kEmberTag = 0x43414D51;   // CAMQ
constexpr std::uint32_t kClockTag = 0x43414D52;   // CAMR
// The most output pixels on a device that does not draw with the processor.
constexpr double kMostPixels = 3700000;
// On the processor, which traces the fire and composes the picture at every pixel itself: 544 by 306's pixels.
constexpr double kProcessorMostPixels = 544.0 * 306.0;
// The fire is traced near this many pixels, whatever the picture's size.
constexpr double kTracedPixels = 410000;
constexpr double kLeastTrace = 0.18;
// The least time between surges, and the time a surge's gust lasts.
constexpr double kSurgeGap = 1.4;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr float kLeastLight = 0.75f, kMostLight = 1.5f;

// The whole text must be a number, trailing spaces and tabs allowed, so "0.5x" and "" are refused.
std::optional<double> numberIn(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return value;
}

// Unclamped; callers clamp x to [0, 1].
double smoothstep(double x) { return x * x * (3 - 2 * x); }

float unitDraw(std::mt19937& random) { return static_cast<float>(random()) * 0x1p-32f; }

}  // namespace

// Shrinks the picture to at most the cap in area, never enlarges it, and raises a side under 17 to
// 16. A 3840 × 2160 screen on the processor gives s = √(166464 / 8294400) ≈ 0.1417, hence 544 ×
// 306.
PixelSize CampingEffect::fitted(std::uint32_t width, std::uint32_t height, bool processor) {
  const double most = processor ? kProcessorMostPixels : kMostPixels;
  const double s = std::min(1.0, std::sqrt(most / std::max(1.0, double(width) * double(height))));
  const auto side = [s](std::uint32_t n) {
    const auto fit = static_cast<std::uint32_t>(std::lrint(s * n));
    return fit < 17 ? 16u : fit;
  };
  return {side(width), side(height)};
}

RayFrameScales CampingEffect::fireFrameScales(bool processor) {
  return processor ? RayFrameScales{1.5f, 1.5f} : RayFrameScales{1.0f, 2.0f};
}

// 0 before the surge, then a smoothstep over 0.35 s from start to 1, then a decay with a 2.5 s
// time constant. Starting from the current level keeps a new surge from dropping the flare to 0.
double CampingEffect::flare(double since, double start) {
  if (since < 0) return 0;
  if (since < 0.35) return start + (1 - start) * smoothstep(since / 0.35);
  return std::exp(-(since - 0.35) / 2.5);
}

// Folds every byte of the scene into a 64-bit key seeded with basis, by xor then multiply, so a
// change to any field gives another key.
std::uint64_t CampingEffect::backdropKey(const CampingScene& scene, std::uint64_t basis) {
  unsigned char bytes[sizeof(CampingScene)];
  std::memcpy(bytes, &scene, sizeof bytes);
  std::uint64_t key = basis;
  for (const unsigned char byte : bytes) key = (key ^ byte) * 0x100000001B3ull;
  return key;
}

CampingEffect::~CampingEffect() = default;

bool CampingEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  deadlines_ = context.deadlines;
  bundle_ = context.bundle;
  if (device_ == nullptr || deadlines_ == nullptr) {
    logErr("%s: CAMPING needs a render device and the frame's deadlines.\n", kTag);
    return false;
  }
  const CampingFireCells cells = CampingFireCells::forDevice(processor_);
  fire_ = CampingFire::create(*device_, false, cells.x, cells.y, cells.z, cells.cellSize, 0.0f);
  embers_ = CampingEmbers::create(*device_, 512);
  passes_ = CampingPasses::create(*device_);
  fireLiveKernel_ = device_->makeKernel("campingFireLive");
  developPipeline_ = device_->createPipeline("fullscreenVertex", "campingDevelopFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!fire_ || !embers_ || !passes_ || !fireLiveKernel_ || !developPipeline_) {
    logErr(
        "%s: CAMPING's fire, embers, scene or develop pass could not be built, so this effect cannot run.  A message "
        "just above may say why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  // Kept so each surge scales the fire from the same base.
  fireBaseIntensity_ = fire_->intensity();
  if (verbose()) logOut("%s: camping's fire holds %.0f MB\n", kTag, double(fire_->bytes()) / kMiB);
  clock_ = seedJitter(context.launch, kClockTag, 1200);
  random_.seed(seedFor(context.launch, kPlaceTag));
  embers_->reseed(seedFor(context.launch, kEmberTag));
  scene_ = CampingScene{};
  herd_ = CampingHerd::create(*device_, scene_, CampingHerdShape::forDevice(processor_));
  if (!herd_) {
    logErr(
        "%s: CAMPING's cows could not be built, so this effect cannot run.  A message just above may say why.  Any "
        "other effect will still start.\n",
        kTag);
    return false;
  }
  if (verbose()) logOut("%s: camping's cows hold %.0f MB\n", kTag, double(herd_->bytes()) / kMiB);
  view_ = CampingView{};
  // The trace scale starts at full and is held for one deadline window.
  traceScale_.reset(kLeastTrace, 1.0, 1.0);
  traceScale_.hold(deadlines_->windowSeconds());
  readEnvironment();
  return true;
}

void CampingEffect::readEnvironment() {
  // Text that is no number is refused like a number out of range, rather than read as 0.
  if (const std::optional<std::string> text = tunableText("LUM_CAMPING_EFFORT")) {
    const std::optional<double> value = numberIn(*text);
    if (value && *value >= 0 && *value <= 1) {
      effortSetting_ = float(*value);
    } else {
      logErr("%s: LUM_CAMPING_EFFORT=%s is ignored; it must lie between 0 and 1.\n", kTag, text->c_str());
    }
  }
  // An accepted value, always at least 0.75, replaces in hear the light measured from the fire.
  if (const std::optional<std::string> text = tunableText("LUM_CAMPING_LIGHT")) {
    const std::optional<double> value = numberIn(*text);
    if (value && *value >= kLeastLight && *value <= kMostLight) {
      lightSetting_ = float(*value);
    } else {
      logErr("%s: LUM_CAMPING_LIGHT=%s is ignored; it must lie between %.2f and %.2f.\n", kTag, text->c_str(),
             double(kLeastLight), double(kMostLight));
    }
  }
}

// Projects the eight corners of the fire's cell box through the camera to find the fire's
// rectangle on the picture; should any corner lie behind the eye, the whole picture is used.
bool CampingEffect::makeFrameTargets(PixelSize size) {
  door_.reset();
  fireLive_.reset();
  embersPicture_.reset();
  picture_.reset();
  const float w = float(size.width), h = float(size.height);
  const std::array<float, 3> eye = CampingCamera::kEye, target = CampingCamera::kTarget;
  // Builds the camera's forward, horizontal right and up vectors from eye and target.
  std::array<float, 3> f{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (float& c : f) c /= length;
  const float k = std::sqrt(f[0] * f[0] + f[2] * f[2]);
  const std::array<float, 3> right{f[2] / k, 0.0f, -f[0] / k}, up{-f[1] * f[0] / k, k * k / k, -f[1] * f[2] / k};
  const float tanHalf = std::tan(CampingCamera::kFovDegrees * 3.14159265f / 360.0f), aspect = w / h;
  const CampingFireBlock& block = fire_->block();
  const float c = block.cellSize;
  float x0 = w, y0 = h, x1 = 0, y1 = 0;
  bool inFront = true;
  for (int corner = 0; corner < 8; ++corner) {
    const std::array<float, 3> p{(corner & 1 ? 0.5f : -0.5f) * float(block.cellsX) * c,
                                 (corner & 2 ? float(block.cellsY) * c : 0.0f),
                                 (corner & 4 ? 0.5f : -0.5f) * float(block.cellsZ) * c};
    const std::array<float, 3> d{p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const float depth = d[0] * f[0] + d[1] * f[1] + d[2] * f[2];
    inFront = inFront && depth > 0.01f;
    // Pixel coordinates with y growing downward.
    const float px = (1 + (d[0] * right[0] + d[1] * right[1] + d[2] * right[2]) / (depth * aspect * tanHalf)) * w / 2;
    const float py = (1 - (d[0] * up[0] + d[1] * up[1] + d[2] * up[2]) / (depth * tanHalf)) * h / 2;
    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
  }
  std::uint32_t rx0 = 0, ry0 = 0, rx1 = size.width, ry1 = size.height;
  if (inFront) {
    // Padded by 2 before and 3 after, truncated, and clamped to the picture.
    rx0 = std::uint32_t(std::clamp(x0 - 2, 0.0f, w));
    ry0 = std::uint32_t(std::clamp(y0 - 2, 0.0f, h));
    rx1 = std::uint32_t(std::clamp(x1 + 3, 0.0f, w));
    ry1 = std::uint32_t(std::clamp(y1 + 3, 0.0f, h));
  }
  // A further 8-pixel margin, held at 0 and at the picture's sides.
  rx0 = std::max(rx0, 8u) - 8, ry0 = std::max(ry0, 8u) - 8;
  rx1 = std::min(rx1 + 8, size.width), ry1 = std::min(ry1 + 8, size.height);
  // Width, height, then the corners x0, y0, x1, y1; fillFrame and encodeFrame read the corner at
  // indices 2 and 3.
  fireRect_ = {rx1 - rx0, ry1 - ry0, rx0, ry0, rx1, ry1};
  const auto raised = [](std::uint32_t n) { return n < 17 ? 16u : n; };
  std::string why;
  const RayFrameScales scales = fireFrameScales(processor_);
  door_ = RayFrameDoor::make(*device_, raised(rx1 - rx0), raised(ry1 - ry0), scales.least, scales.most, true, why);
  if (!door_) {
    logErr("%s: CAMPING's fire frame could not be made: %s\n", kTag, why.c_str());
    return false;
  }
  const auto kernelPicture = [&](std::uint32_t width, std::uint32_t height, bool kernels) {
    TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
    description.kernelWrites = kernels ? 1 : 0;
    return device_->createRenderTarget(description);
  };
  fireLive_ = kernelPicture(door_->largestTraced[0], door_->largestTraced[1], true);
  embersPicture_ = kernelPicture(size.width, size.height, false);
  picture_ = kernelPicture(size.width, size.height, true);
  // A failure leaves at least one target empty; rebuild then empties the picture.
  return fireLive_ && embersPicture_ && picture_;
}

bool CampingEffect::bakeBackdrop(PixelSize size) {
  // Both bake scenes clear the poses and clock and take 16 samples, so the backdrop depends on
  // neither the dance nor the time; they differ only in bakeMark.
  CampingScene a = scene_;
  a.poses = {};
  a.width = size.width;
  a.height = size.height;
  a.firstRow = 0;
  a.sampleIndex = 0;
  a.sampleCount = 16;
  a.bakeMark = 1000000.0f;
  a.clock = 0;
  CampingScene b = a;
  b.bakeMark = -1;
  // Only with a bundle and a nonzero key basis is there a cache path; otherwise the path is empty.
  const std::string path =
      bundle_ != nullptr && keyBasis_ != 0 ? bundle_->cachesFolder() + "/camping-backdrop.bin" : std::string();
  return passes_->bakeBackdrop(a, b, backdropKey(a, keyBasis_), path);
}

bool CampingEffect::rebuild(PixelSize size) {
  // Until this succeeds, encode and drawToScreen skip for lack of a picture.
  picture_.reset();
  madeSize_ = {0, 0};
  drawn_ = false;
  traceScale_.hold(deadlines_->windowSeconds());
  CampingScene sized = scene_;
  sized.width = size.width;
  sized.height = size.height;
  if (!makeFrameTargets(size) || !herd_->sizeFor(sized)) {
    picture_.reset();
    return false;
  }
  // The backdrop is baked again only for a size other than the last one baked.
  if (size.width != bakedSize_.width || size.height != bakedSize_.height) {
    if (!bakeBackdrop(size)) {
      picture_.reset();
      return false;
    }
    bakedSize_ = size;
    if (verbose()) logOut("%s: camping's scene holds %.0f MB\n", kTag, double(passes_->bytes()) / kMiB);
  }
  madeSize_ = size;
  return true;
}

void CampingEffect::startSurge() {
  // The flare's current level becomes the start of the new one, so it rises from where it is.
  surgeStartLevel_ = flare(clock_ - lastSurge_, surgeStartLevel_);
  lastSurge_ = clock_;
  burstLeft_ = 200;
  gustSign_ = unitDraw(random_) < 0.5f ? -1.0f : 1.0f;
  // For either sign, the gust's two directions both fall within [−0.71, 0.10) radians: the
  // positive sign starts 0.26 lower and adds 0.26 back in fillFrame.
  gustAngle_ = 0.55f * unitDraw(random_) - 0.45f - (gustSign_ > 0 ? 0.26f : 0.0f);
  ++surges_;
}

void CampingEffect::hear(const Hearing& hearing) {
  frameReady_ = false;
  if (!fire_) return;
  // A paused frame has no step, yet the deadlines and trace scale still see the real interval.
  const double step = hearing.paused ? 0.0 : hearing.dt;
  const DeadlineTally tally = deadlines_->tick(hearing.dt);
  traceScale_.update(int(tally.overruns), int(tally.nearMisses), hearing.dt);
  const PixelSize size = fitted(hearing.width, hearing.height, processor_);
  if (!picture_ || size.width != madeSize_.width || size.height != madeSize_.height) {
    if (!rebuild(size)) return;
  }
  // The measured effort is the smoothed trace scale's place between its bounds, clamped to [0, 1].
  effort_ = effortSetting_ >= 0 ? effortSetting_
                                : float(std::clamp((traceScale_.smoothedValue - traceScale_.lowBound) /
                                                       std::max(traceScale_.highBound - traceScale_.lowBound, 1e-6),
                                                   0.0, 1.0));
  // The full-to-traced ratio keeps the traced area near 410,000 pixels, never below 1: 1920 × 1080
  // gives √(2073600 / 410000) ≈ 2.25.
  door_->setScale(float(std::sqrt(std::max(1.0, double(size.width) * size.height / kTracedPixels))));
  float jx = 0, jy = 0;
  traceJitter(frameIndex_, float(door_->fullSize[0]) / float(std::max(1u, door_->tracedSize[0])), jx, jy);
  door_->tracedJitter = {-jx, -jy};
  clock_ += step;

  float largest = 0;
  double squares = 0;
  // The largest sample decides whether sound is present (0.004 or more), and the mean square feeds
  // the swell.
  for (const float sample : hearing.wave) {
    largest = std::max(largest, std::fabs(sample));
    squares += double(sample) * sample;
  }
  bool surging = false;
  // A surge needs time moving, the swell reporting a rise and the surge gap elapsed.
  if (step > 0 &&
      swell_.add(hearing.seconds, squares / std::max<double>(1, double(hearing.wave.size())), step) &&
      clock_ >= lastSurge_ + kSurgeGap) {
    startSurge();
    surging = true;
    if (verbose()) {
      logOut("%s: camping surge %llu (%.1f dB over %.1f dB)\n", kTag, static_cast<unsigned long long>(surges_),
             swell_.recentDb(), swell_.beforeDb());
    }
  }
  if (!hearing.paused) dance_.update({clock_, step, hearing.beats, largest >= 0.004f, surging});

  // The step is capped at 1/30 s, so a long frame does not throw the fire or embers forward.
  frameStep_ = float(std::min(1.0 / 30, step));
  fireBank_ += frameStep_;
  fireStep_ = 0;
  fireFrames_ += 1;
  // A device that draws with the processor steps the fire as seldom as a place short of time does.
  const std::int32_t period = effort_ < 0.5f || processor_ ? 3 : 2;
  if (fireFrames_ >= period && fireBank_ > 0) {
    fireStep_ = std::min(float(period) / 30.0f, fireBank_);
    fireBank_ = 0;
    fireFrames_ = 0;
  }
  // At the flare's peak the fire burns at 1.9 times its base intensity.
  fire_->setIntensity(fireBaseIntensity_ * float(1 + 0.9 * flare(clock_ - lastSurge_, surgeStartLevel_)));
  if (burstLeft_ > 0 && frameStep_ > 0) {
    // The burst is released at 200 per 0.4 s, so 500 a second, until its 200 are spent.
    const float n = std::min(frameStep_ * 200.0f / 0.4f, burstLeft_);
    embers_->spawn(std::uint32_t(std::lrint(n)), 1.8f);
    burstLeft_ -= n;
  }
  // 0.7 embers a second, the fraction carried to later frames; a tracker pulse adds 1 to 4 more.
  emberCarry_ += 0.7f * frameStep_;
  std::uint32_t steady = std::uint32_t(emberCarry_);
  emberCarry_ -= float(steady);
  if (hearing.trackerPulsed && !hearing.paused) steady += (random_() & 3u) + 1;
  embers_->spawn(steady, 1.0f);

  const float measured = fire_->measuredLight();
  if (lightSetting_ > 0) {
    light_ = lightSetting_;
  } else if (measured >= 0) {
    // A negative measure leaves the light as it was. The first measure is taken as it is, later
    // ones smoothed with a 0.6 s time constant, then scaled by 1/0.0014 and clamped to [0.75,
    // 1.5].
    smoothedLight_ = smoothedLight_ < 0 ? measured
                                        : smoothedLight_ + (measured - smoothedLight_) * (1 - std::exp(-step / 0.6));
    light_ = float(std::clamp(smoothedLight_ / 0.0014, double(kLeastLight), double(kMostLight)));
  }
  fillFrame(hearing, surging);
  frameReady_ = true;
  ++frameIndex_;
}

void CampingEffect::fillFrame(const Hearing&, bool) {
  const PixelSize size = madeSize_;
  scene_.width = size.width;
  scene_.height = size.height;
  scene_.sampleIndex = static_cast<std::uint32_t>(frameIndex_);
  scene_.clock = float(clock_);
  scene_.lightScale = 2 * light_;
  scene_.poses = dance_.poses;
  const std::array<float, 2> jitter{door_->tracedJitter[0] + 0.5f, door_->tracedJitter[1] + 0.5f};
  view_.width = size.width;
  view_.height = size.height;
  view_.frameIndex = static_cast<std::uint32_t>(frameIndex_);
  view_.jitter = jitter;
  // Scales pixel sizes to the picture's height, measured against 480 rows.
  view_.pixelScale = float(size.height) * 1.5f / 480.0f;
  frameBlock_ = CampingFrameBlock{};
  frameBlock_.pixelAngle = std::tan(CampingCamera::kFovDegrees * 3.14159265f / 360.0f) * 1.2f / 480.0f;
  const float x0 = float(fireRect_[2]), y0 = float(fireRect_[3]);
  // The fire's rectangle on the picture, from its corner and the door's full size.
  frameBlock_.fireRect = {x0, y0, x0 + float(door_->fullSize[0]), y0 + float(door_->fullSize[1])};
  frameBlock_.traceStretch = {float(door_->fullSize[0]) / float(std::max(1u, door_->tracedSize[0])),
                              float(door_->fullSize[1]) / float(std::max(1u, door_->tracedSize[1]))};
  frameBlock_.jitter = jitter;
  const CampingHerdRect& herd = herd_->rect();
  frameBlock_.herdRect = {float(herd.x0), float(herd.y0), float(herd.x0 + herd.width), float(herd.y0 + herd.height)};
  const float since = float(clock_ - lastSurge_);
  // The block was reset above, so outside a surge's first 1.4 s the gust fields keep the block's
  // defaults.
  if (since >= 0 && since < kSurgeGap) {
    const float b = gustAngle_ + 0.26f * gustSign_;
    frameBlock_.gustA = {0.97803092f * std::sin(gustAngle_), 0.20845990f, 0.97803092f * std::cos(gustAngle_)};
    frameBlock_.gustB = {0.99500418f * std::sin(b), 0.09983342f, 0.99500418f * std::cos(b)};
    // The rise takes 1 s; the envelope rises over 0.15 s and falls between 0.6 s and 1.4 s.
    frameBlock_.gustRise = float(smoothstep(std::clamp(double(since), 0.0, 1.0)));
    frameBlock_.gustEnvelope = float(smoothstep(std::clamp(since / 0.15, 0.0, 1.0)) *
                                     (1 - smoothstep(std::clamp((since - 0.6) / 0.8, 0.0, 1.0))));
  }
}

// Records the frame's passes in order: fire step, ember step, live fire trace, glow, embers, fire
// frame and stretch, herd, then composing the picture. A failed pass ends the frame with false.
bool CampingEffect::encodeFrame(FramePasses& passes) {
  if (fireStep_ > 0) fire_->encodeStep(passes, fireStep_);
  if (frameStep_ > 0) embers_->encodeStep(passes, *fire_, frameStep_, fire_->fireTime());
  const struct {
    float x0, y0, stretchX, stretchY;
  } placement{float(fireRect_[2]), float(fireRect_[3]), frameBlock_.traceStretch[0], frameBlock_.traceStretch[1]};
  if (std::unique_ptr<KernelScope> live = passes.kernelPass(
          {"camping fire live", {}, {fireLive_.get()}, {fire_->scalarVolume().get(), fire_->lightVolume().get()}})) {
    live->setPipeline(fireLiveKernel_);
    live->setBytes(&fire_->block(), sizeof(CampingFireBlock), 0);
    live->setBytes(&view_, sizeof view_, 1);
    live->setBytes(&placement, sizeof placement, 3);
    live->setTexture(fire_->scalarVolume()->readView(), 0);
    live->setTexture(fire_->lightVolume()->readView(), 1);
    live->setWritableTexture(*fireLive_, 2);
    // One thread for each traced pixel, in 16 × 16 groups.
    live->dispatchThreads({door_->tracedSize[0], door_->tracedSize[1], 1}, {16, 16, 1});
  }
  fire_->encodeGlow(passes);
  embers_->encodeDraw(passes, *embersPicture_, view_, 1.0f / 60, 6.0f);
  const CampingDoorPictures door{{door_->tracedColour.get(), door_->tracedDepth.get(), door_->tracedPair.get(),
                                  door_->tracedMask.get()},
                                 door_->tracedSize};
  if (!passes_->encodeFireFrame(passes, door, scene_, frameBlock_, *fireLive_) || !door_->encodeStretch(passes)) {
    return false;
  }
  // The herd's quality runs from 0.5 to 1 with the effort.
  if (!herd_->encode(passes, scene_, float(clock_), 0.5f + 0.5f * effort_) || !herd_->picture()) return false;
  return passes_->encodePicture(passes, scene_, frameBlock_, *door_->stretchedPictures[door_->lastWritten],
                                *fireLive_, *embersPicture_, *herd_->picture(), *picture_);
}

void CampingEffect::encode(const FrameEncoder& encoder) {
  // Clearing the flag means each frame hear readies is encoded once.
  if (!frameReady_ || !fire_ || !door_ || !picture_ || encoder.passes == nullptr) return;
  frameReady_ = false;
  FramePasses& passes = *encoder.passes;
  if (encodeFrame(passes)) drawn_ = true;
  // Once anything has been drawn, the picture is kept even when this frame's passes failed.
  if (drawn_ && picture_) passes.keep(picture_);
}

void CampingEffect::drawToScreen(const ScreenDraw& screen) {
  if (!drawn_ || !picture_ || !developPipeline_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(developPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const bool sameSize = madeSize_.width == screen.size.width && madeSize_.height == screen.size.height;
  // The third value is 1 when the picture must be scaled to a screen of another size.
  const float block[4] = {1.0f, 1.0f, sameSize ? 0.0f : 1.0f, 1.5f};
  scope.setUniforms(block, sizeof block);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CampingEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "embers", embers_ ? embers_->liveCount() : 0);
  addCountStat(lines, "surges", surges_);
  addCountStat(lines, "cow_locks", herd_ ? herd_->keptLocks() : 0);
  addRealStat(lines, "groove", dance_.groove);
  addRealStat(lines, "light", light_);
  addRealStat(lines, "effort", traceScale_.smoothedValue);
}

// Builds a camping effect that has not yet been created.
std::unique_ptr<EffectModule> makeCamping() { return std::make_unique<CampingEffect>(); }

}  // namespace lum
