/*
 * Runs the Skyline place. hear advances the city's slide, the lights and the melody follower, and
 * steps the rightsizer unless a divisor is fixed. encode sizes the off-screen picture and draws
 * the sky, the towers and the lamps into it, and drawToScreen stretches that picture over the
 * screen only when this frame's encode drew it. fillValues packs the frame's state into the
 * uniform rows that every draw reads, storing whole numbers bit for bit in float slots.
 */
#include "places/vol4/SkylineEffect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawnPicture.h"
#include "places/common/ReducedPictureSize.h"
#include "places/common/WaveLevel.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/RightsizerAsk.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint32_t kSeedTag = 0x534B594C;  // "SKYL"
// The city slides past at 4 units a second; one tower slot is 44 units wide, half of it the other row's offset.
constexpr double kPhaseRate = 4;
constexpr double kSlot = 44;
// The tangent of half the view's height, the sine and cosine of the view's 4 degree tilt upward, and the moon's
// direction with its radius in radians.
constexpr float kHalfView = 0.30573f;
constexpr std::array<float, 4> kTilt = {0.06974334f, 0.99756497f, 0, 0};
constexpr std::array<float, 4> kMoon = {-0.13485307f, 0.25708055f, 0.95693481f, 0.0175f};

constexpr std::array<std::uint32_t, 12> kLadder = {1000000,  2000000,  3000000,  4000000,  5000000,  6500000,
                                                   8300000,  10000000, 12000000, 14800000, 17500000, 20400000};

void skylineAsk(RightsizeAsk& ask, const std::string& machine) {
  ask = makeRightsizeAsk("skyline", machine, kLadder, 0.75);
}

// A random point within twenty minutes of the city's slow slide, or its start with fixed seeds.
double startingPhase(std::uint32_t launch) {
  if (seedsFixed()) return 0;
  const std::uint32_t mixed = seedFor(launch, kSeedTag) * 2654435761u;
  // The top 24 bits of the mixed seed, divided by 2^24, give a fraction in [0, 1). Scaled by 1200
  // s at 4 units a second, the phase lands in [0, 4800).
  return kPhaseRate * double(mixed >> 8) / 16777216.0 * 1200;
}

float meanOf(const float* bands, std::size_t from, std::size_t to) {
  // An empty range means 0, and every range is empty when there are no bands. A single non-finite
  // band makes the mean non-finite, which also gives 0.
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += bands[i];
  const double mean = sum / double(to - from);
  return std::isfinite(mean) ? float(std::clamp(mean, 0.0, 1.0)) : 0.0f;
}

// Whole numbers travel in the float rows as their bit pattern rather than as converted values, and
// drawCity reads the tower count back the same way.
float asFloat(std::uint32_t word) { return std::bit_cast<float>(word); }

}  // namespace

SkylineEffect::~SkylineEffect() = default;

bool SkylineEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  phase_ = startingPhase(context.launch);
  // A valid LUM_SKYLINE_DIVISOR fixes the picture's divisor and leaves the rightsizer off.
  // Otherwise the rightsizer chooses the picture's size.
  if (const auto fixed = skylineDivisorFrom(std::getenv("LUM_SKYLINE_DIVISOR"))) {
    divisor_ = *fixed;
    divisorFixed_ = true;
    logErr("%s: drawn at 1/%u size each way (LUM_SKYLINE_DIVISOR).\n", kTag, divisor_);
  } else {
    rightsizer_.enable(this, describeMachine(device_->name()));
  }
  const auto picturePipeline = [this](const char* vertex, const char* fragment, bool additive) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, additive, false, additive, 1);
  };
  skyPipeline_ = picturePipeline("fullscreenVertex", "skylineSkyFragment", false);
  towerPipeline_ = picturePipeline("skylineTowerVertex", "skylineTowerFragment", false);
  lampPipeline_ = picturePipeline("skylineLampVertex", "skylineLampFragment", true);
  compositePipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                               false, false, false, false, 1);
  depthWrite_ = device_->createDepthState(true, true);
  depthTest_ = device_->createDepthState(false, true);
  depthOff_ = device_->createDepthState(false, false);
  if (!skyPipeline_ || !towerPipeline_ || !lampPipeline_ || !compositePipeline_ || !depthWrite_ || !depthTest_ ||
      !depthOff_) {
    logErr("%s: the skyline's pipelines could not be made.\n", kTag);
    return false;
  }
  pass_.label = "the Skyline's picture";
  pass_.colorAttachments.resize(1);
  // Nothing needs loading because the sky's full-screen triangle covers every pixel before
  // anything else is drawn.
  pass_.colorAttachments[0].load = LoadAction::DontCare;
  pass_.depth.load = LoadAction::Clear;
  pass_.depth.clearDepth = 1.0;
  return true;
}

void SkylineEffect::hear(const Hearing& hearing) {
  // While paused nothing moves: the slide, the rightsizer, the lights and the melody all keep
  // their state.
  if (hearing.paused) return;
  const double dt = std::isfinite(hearing.dt) ? std::max(hearing.dt, 0.0) : 0.0;
  phase_ += kPhaseRate * dt;
  beats_ = hearing.beats;
  if (!divisorFixed_) {
    if (hearing.gpuSeconds > 0) rightsizer_.frameMs()->store(hearing.gpuSeconds * 1000, std::memory_order_relaxed);
    // The pixel count is taken in 64 bits so that width times height cannot overflow.
    rightsizer_.step(skylineAsk, dt, "skyline", kTag, std::uint64_t{hearing.width} * hearing.height);
  }
  // The hat is read through heard, which may be null, and a null heard means no hat.
  const bool hat = hearing.heard != nullptr && hearing.heard->hat;
  lights_.step(skylineInputs(hearing), hearing.kick, hearing.onset, hat, dt);
  follower_.update(hearing.melodyVoiced && hearing.melodyArrived, hearing.melodyNote, hearing.dt);
}

void SkylineEffect::fillValues(SkylineValues& values, PixelSize picture) const {
  auto& rows = values.rows;
  const float aspect = picture.empty() ? 1.0f : float(picture.width) / float(picture.height);
  // The slide is split into the offset within one slot (here) and the number of whole slots passed
  // (in row 2). For example, a phase of 100 gives 12 and 2.
  rows[0] = {float(std::fmod(phase_, kSlot)), float(kSlot / 2), kHalfView, aspect};
  rows[1] = kTilt;
  rows[2] = {asFloat(std::uint32_t(std::floor(phase_ / kSlot))), asFloat(skylineTowerCount(aspect)),
             asFloat(kPartsPerTower), 0};
  rows[3] = kMoon;
  rows[4] = lights_.levels;
  rows[5] = lights_.holds;
  const float flash = lights_.flash();
  const double bar = beats_ / 4 - std::floor(beats_ / 4);
  // The glow dims by flash/0.7 while windows flash, but never below 0.025. The bar position is the
  // fraction of the current four beats, so beats 10 gives 0.5, and a non-finite beat clock gives
  // 0.
  rows[6] = {std::max(0.025f, lights_.glow - flash / 0.7f), std::isfinite(bar) ? float(bar) : 0.0f, flash, 0};
  // The melody's colour becomes a hue in turns. atan2 divided by 2π lies in (-0.5, 0.5], and
  // subtracting the floor moves it into [0, 1): colourX 0 and colourY -1 give -0.25, then 0.75.
  // The colour's length, clamped to 1, is its strength.
  const float turn = std::atan2(follower_.colourY, follower_.colourX) / (2 * std::numbers::pi_v<float>);
  rows[7] = {follower_.height, follower_.level, turn - std::floor(turn),
             std::clamp(std::hypot(follower_.colourX, follower_.colourY), 0.0f, 1.0f)};
  SkylineEventRows events;
  // The count of live events goes into the last slot of row 2, and the event rows, newest first,
  // fill row 8 onward.
  const std::uint32_t count = lights_.recent(events);
  rows[2][3] = asFloat(count);
  std::copy(events.begin(), events.end(), rows.begin() + 8);
}

bool SkylineEffect::ensurePictures(PixelSize size) {
  return ensurePictureWithDepth(*device_, size, picture_, pictureDepth_, kTag);
}

void SkylineEffect::encode(const FrameEncoder& encoder) {
  drawn_ = false;
  // drawn_ is cleared first, so drawToScreen shows nothing from an earlier frame when this one
  // fails.
  if (!encoder.passes || !device_) return;
  const PixelSize window{std::max(encoder.size.width, 1u), std::max(encoder.size.height, 1u)};
  // While the rightsizer is measuring, its trial pixel count is passed, kept at least 1 so that it
  // differs from the 0 used otherwise.
  const std::uint64_t measuring = rightsizer_.measuring() ? std::max<std::uint64_t>(rightsizer_.pixels(), 1) : 0;
  if (!ensurePictures(reducedPictureSize(window, divisor_, measuring, rightsizer_.drawCap()))) return;
  drawCity(*encoder.passes);
}

void SkylineEffect::drawCity(FramePasses& passes) {
  pass_.colorAttachments[0].target = picture_.get();
  pass_.depth.target = pictureDepth_.get();
  std::unique_ptr<PassScope> scope = passes.renderPass(pass_);
  // If the pass cannot be made, drawn_ stays false and nothing is shown this frame.
  if (!scope) return;
  const PixelSize size{picture_->description().width, picture_->description().height};
  // The values are filled against the picture's own size, so the aspect and the tower count follow
  // the picture, not the window.
  fillValues(values_, size);
  const std::uint32_t towers = std::bit_cast<std::uint32_t>(values_.rows[2][1]);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(skyPipeline_);
  scope->setDepthState(depthOff_);
  scope->setUniforms(&values_, sizeof values_);
  scope->drawFullscreenTriangle();
  // Each pair draws the reflection in the river first (switch 1), then the city itself (switch 0).
  const auto drawPair = [&](const std::shared_ptr<Pipeline>& pipeline, const std::shared_ptr<DepthState>& depth,
                            std::uint32_t vertices, std::uint32_t instances) {
    scope->setPipeline(pipeline);
    scope->setDepthState(depth);
    // setUniforms is called again after each change of the switch so that each draw reads its own
    // value. The loop leaves the switch at 0.
    for (const float mirrored : {1.0f, 0.0f}) {
      values_.rows[1][2] = mirrored;
      scope->setUniforms(&values_, sizeof values_);
      scope->drawTrianglesInstanced(vertices, 0, instances, 0);
    }
  };
  // Towers draw with depthWrite_ and 42 parts each. Lamps follow with depthTest_ and the additive
  // pipeline, two per tower.
  drawPair(towerPipeline_, depthWrite_, kTowerVertices, towers * kPartsPerTower);
  drawPair(lampPipeline_, depthTest_, kLampVertices, 2 * towers);
  scope.reset();
  drawn_ = true;
  passes.keep(picture_);
}

void SkylineEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !drawn_ || !picture_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compositePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::optional<std::uint32_t> skylineDivisorFrom(const char* text) {
  if (text == nullptr) return std::nullopt;
  std::uint64_t value = 0;
  const char* digit = text;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    // Clamping at 1000 while reading stops a long run of digits from overflowing, and any such
    // value is rejected below.
    value = std::min<std::uint64_t>(value * 10 + std::uint64_t(*digit - '0'), 1000);
  }
  // No digits, 0, or anything over 8 gives none: "3x" gives 3, while "12" and "-2" give none.
  if (digit == text || value < 1 || value > 8) return std::nullopt;
  return std::uint32_t(value);
}

std::uint32_t skylineTowerCount(float aspect) {
  // A non-finite aspect counts as 1 and a smaller one as 0.1. At aspect 1, 1302.4098 / 44 is about
  // 29.6, rounded up to 30, which gives 2 × 30 + 4 = 64 towers.
  const double wide = std::isfinite(aspect) ? std::max(double(aspect), 0.1) : 1.0;
  return 2 * std::uint32_t(std::ceil(wide * 1302.4098 / kSlot)) + 4;
}

std::array<float, 4> skylineInputs(const Hearing& hearing) {
  const std::size_t n = hearing.bands != nullptr ? hearing.bandCount : 0;
  // With 32 bands, q is 8 and r is 24, so the ranges are bands 0–7, 8–23 and 24–31.
  const std::size_t q = n / 4;
  const std::size_t r = 3 * n / 4;
  return {meanOf(hearing.bands, 0, q), meanOf(hearing.bands, q, r), meanOf(hearing.bands, r, n),
          waveLevel(hearing.wave)};
}

std::unique_ptr<EffectModule> makeSkyline() { return std::make_unique<SkylineEffect>(); }

}  // namespace lum
