/*
 * Runs a frost effect on glass. Compute kernels grow frost in two ping-ponged fields and a cover
 * field, a trace kernel turns them into three traced pictures, and a fullscreen pass shows them.
 * hear advances the audio-driven growth, glow and lights, a speed and position in a looping
 * tunnel, and a wiper, and it counts the grow steps still owed. encode then spends those steps and
 * traces, and drawToScreen draws the result. Both use the pipeline, kernels and fields from create
 * without checking them, so create must succeed first.
 */
#include "places/vol4/FrostEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effect/SectionSource.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/WaveLevel.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr auto kGlassWidth = std::uint32_t(kFrostCellsWide);
constexpr auto kGlassHeight = std::uint32_t(kFrostCellsHigh);
constexpr std::uint32_t kCounterMask = 0xFFFFFF;
constexpr double kMostStep = 0.1;
constexpr double kTunnelLength = 144;
constexpr double kWipeSeconds = 1.9;
constexpr double kWipeRiseSeconds = 1;
constexpr double kWipeFallSeconds = 0.9;
constexpr GridSize kGroup{16, 16, 1};

double smoothUnit(double x) {
  const double t = std::clamp(x, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

std::shared_ptr<RenderTarget> glassField(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                         PixelFormat format, bool levels) {
  TextureDescription description = describePicture(width, height, format);
  description.kernelWrites = 1;
  description.read = 1;
  if (!levels) return device.createRenderTarget(description);
  description.mipLevels = kWholeChain;
  return device.createMippedTarget(description, kWholeChain);
}

FrostBands bandsOf(const Hearing& hearing) { return {hearing.bands, hearing.bands ? hearing.bandCount : 0}; }

}  // namespace

PixelSize FrostEffect::tracedSize(bool processor) {
  const std::uint32_t divisor = processor ? 3 : 2;
  return {kGlassWidth / divisor, kGlassHeight / divisor};
}

FrostEffect::~FrostEffect() = default;

bool FrostEffect::create(const EffectContext& context) {
  device_ = context.device;
  sectionSource_ = context.sectionSource;
  const char* mask = std::getenv("LUM_FROST_MASK");
  maskShown_ = mask && mask[0] == '1';
  tracedSize_ = tracedSize(context.tier.processor);
  if (!device_) {
    logErr("%s: needs a render device.\n", kFrostTag);
    return false;
  }
  showPipeline_ = device_->createPipeline("fullscreenVertex", "frostShowFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  if (!showPipeline_) {
    logErr("%s: its pipeline could not be made.\n", kFrostTag);
    return false;
  }
  clearKernel_ = device_->makeKernel("frostClear");
  growKernel_ = device_->makeKernel("frostGrow");
  wipeKernel_ = device_->makeKernel("frostWipe");
  traceKernel_ = device_->makeKernel("frostTrace");
  for (auto& field : frost_) field = glassField(*device_, kGlassWidth, kGlassHeight, PixelFormat::RGBA32Float, false);
  cover_ = glassField(*device_, kGlassWidth, kGlassHeight, PixelFormat::R16Float, false);
  for (std::size_t index = 0; index < traced_.size(); ++index) {
    // Only the third traced picture has a full mip chain; encode makes its levels after each
    // trace.
    traced_[index] = glassField(*device_, tracedSize_.width, tracedSize_.height, PixelFormat::RGBA16Float,
                                 index == 2);
  }
  growth_.seed = seedFor(context.launch, 0x46524F53);
  // The grow counter starts at a point of its 24-bit range drawn from the launch seed.
  growCounter_ = std::uint32_t(frostUnit(seedFor(context.launch, 0x46524F54)) * double(kCounterMask + 1));
  const bool kernelsMade = clearKernel_ && growKernel_ && wipeKernel_ && traceKernel_;
  const bool fieldsMade = frost_[0] && frost_[1] && cover_ && traced_[0] && traced_[1] && traced_[2];
  if (!kernelsMade || !fieldsMade) {
    logErr("%s: the glass's kernels or fields could not be made.\n", kFrostTag);
    return false;
  }
  return true;
}

void FrostEffect::hear(const Hearing& hearing) {
  aspect_ = hearing.aspect > 0 ? hearing.aspect : 1.0f;
  if (hearing.paused) return;
  // A negative or non-finite dt counts as 0. The growth, glow and lights get it whole, while the
  // car and the owed grow steps take at most 0.1 s.
  const double dt = hearing.dt >= 0 && std::isfinite(hearing.dt) ? hearing.dt : 0.0;
  const double step = std::min(dt, kMostStep);
  const FrostBands bands = bandsOf(hearing);
  growth_.step(bands, hearing.kick, hearing.onset, hearing.beats, dt);
  glow_.step(bands, hearing.kick, growth_.drive, dt);
  lights_.step(bands, hearing.kick, growth_.drive, dt);
  if (std::isfinite(growth_.drive) && dt > 0) driveCar(step);
  // Owed steps pile up over frames without an encode, but never beyond kFrostMostSteps.
  if (dt > 0) pendingGrowth_ = std::min(kFrostMostSteps, pendingGrowth_ + growth_.takeSteps(step));
  moveWiper(hearing, dt);
}

void FrostEffect::driveCar(double step) {
  // A drive of 0.15 gives a target of 1.6 × 0.5 = 0.8. From rest, a 0.1 s step moves the speed by
  // 0.8 × (1 − e^−0.04) ≈ 0.031, easing up with a 2.5 s time constant and down with 3.5 s.
  const double target = 1.6 * std::clamp(growth_.drive / 0.3, 0.0, 1.0);
  const double tau = speed_ < target ? 2.5 : 3.5;
  speed_ += (target - speed_) * (1 - std::exp(-step / tau));
  tunnel_ = std::fmod(tunnel_ + speed_ * step, kTunnelLength);
}

// The wiper starts on a change the pacer lets through (never on the first of the place's life), on a new section
// once the glass is frosted enough, or on a kick once it is heavy.
void FrostEffect::moveWiper(const Hearing& hearing, double dt) {
  const std::uint64_t section = sectionSource_ ? sectionSource_->section() : 0;
  pacer_.update(hearing.seconds, loudestSample(hearing.wave), section);
  const bool wipeNow = frostWipeDue(growth_.grown, hearing.section, hearing.kick);
  bool started = false;
  // Each new pacer change is taken once. On that call frostWipeDue's answer is unused, and a
  // change arriving during a wipe is spent without starting another.
  if (pacer_.changes() > pacerEventsSeen_) {
    const std::uint32_t before = pacerEventsSeen_;
    pacerEventsSeen_ = pacer_.changes();
    started = before != 0 && !wiping_;
  } else {
    started = wipeNow && !wiping_;
  }
  if (started) {
    startWipe();
  } else if (wiping_ && dt > 0) {
    wipeTime_ += std::min(dt, kMostStep);
    if (wipeTime_ >= kWipeSeconds) {
      wiping_ = false;
      wipeTime_ = 0;
    }
  }
}

void FrostEffect::startWipe() {
  wiping_ = true;
  wipeTime_ = 0;
  wipeCount_ += 1;
  growth_.grown = 0;
  if (verbose()) logOut("%s: wipe %d.\n", kFrostTag, wipeCount_);
}

std::array<const RenderTarget*, 4> FrostEffect::shownTargets() const {
  return {cover_.get(), traced_[0].get(), traced_[1].get(), traced_[2].get()};
}

FrostGrowBlock FrostEffect::growBlock() const {
  const float frosted = float(std::clamp(growth_.grown / kFrostGrownCap, 0.0, 1.0));
  // Unlike the view's sweep, rise stays at 1 after the first second until the wipe ends, and it is
  // 0 on the wipe's first frame. So growGlass runs the wipe kernel from the frame after a wipe
  // starts until it ends.
  const float rise = wiping_ ? float(wipeTime_ < kWipeRiseSeconds ? smoothUnit(wipeTime_) : 1.0) : 0.0f;
  // The third value grows with the square of the frosted share f as 1 + 6f², so f = 0.5 gives 2.5.
  return {float(growCounter_), float(growth_.onsetFlash), 1 + 6 * frosted * frosted, growth_.crystalAngle,
          growth_.crystalPoint[0], growth_.crystalPoint[1], growth_.crystalSize, 0.0f,
          1.8f * rise, 1.62f * rise, aspect_, frosted * frosted};
}

FrostViewBlock FrostEffect::viewBlock(float width, float height) const {
  double sweep = 0;
  if (wiping_) {
    // The sweep eases from 0 to 1 over the first second and back to 0 over 0.9 s: at 1.45 s it is
    // 1 − smooth(0.5) = 0.5.
    sweep = wipeTime_ < kWipeRiseSeconds ? smoothUnit(wipeTime_)
                                         : 1 - smoothUnit((wipeTime_ - kWipeRiseSeconds) / kWipeFallSeconds);
  }
  const std::array<float, 4> shares = frostGroupShares(tunnel_);
  return {aspect_, maskShown_ ? 1.0f : 0.0f, width, height,
          float(1.8 * sweep), float(1.62 * sweep), wiping_ ? 1.0f : 0.0f, float(tunnel_),
          float(glow_.glow), float(glow_.level), float(glow_.high), float(glow_.phase),
          float(lights_.low), float(lights_.rise), float(lights_.high), float(lights_.kick),
          shares[0], shares[1], shares[2], shares[3]};
}

void FrostEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  passes.keep(cover_);
  for (const auto& target : traced_) passes.keep(target);
  KernelPassDescription pass;
  pass.label = "Frost's glass";
  pass.targetsWritten = {frost_[0].get(), frost_[1].get(), cover_.get(), traced_[0].get(), traced_[1].get(),
                         traced_[2].get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
  if (!scope) return;
  // Growing is skipped when nothing is owed, no wipe runs and the glass is already cleared;
  // tracing runs every frame.
  if (!glassCleared_ || pendingGrowth_ > 0 || wiping_) growGlass(*scope);
  traceGlass(*scope);
  // The kernel pass ends before the third traced picture's levels are made from it.
  scope.reset();
  passes.makeLevels(*traced_[2]);
}

void FrostEffect::growGlass(KernelScope& scope) {
  if (!glassCleared_) {
    scope.setPipeline(clearKernel_);
    for (const auto& field : frost_) {
      scope.setWritableTexture(*field, 0);
      scope.setWritableTexture(*cover_, 1);
      scope.dispatchThreads({kGlassWidth, kGlassHeight, 1}, kGroup);
    }
    glassCleared_ = true;
  }
  FrostGrowBlock block = growBlock();
  const auto step = [&](const std::shared_ptr<KernelPipeline>& kernel) {
    scope.setPipeline(kernel);
    scope.setTexture(frost_[std::size_t(frostIndex_)]->readView(), 0);
    scope.setWritableTexture(*frost_[std::size_t(1 - frostIndex_)], 1);
    scope.setWritableTexture(*cover_, 2);
    scope.setBytes(block.data(), sizeof block, 0);
    scope.dispatchThreads({kGlassWidth, kGlassHeight, 1}, kGroup);
    // Each step reads the current field and writes the other, then flips frostIndex_, so the next
    // step and traceGlass read what was just written.
    frostIndex_ = 1 - frostIndex_;
  };
  for (int grow = 0; grow < pendingGrowth_; ++grow) {
    block[0] = float(growCounter_);
    // A pending crystal is planted only in the first grow step of the batch.
    block[7] = growth_.crystalPending ? 1.0f : 0.0f;
    growth_.crystalPending = false;
    step(growKernel_);
    // The counter reaches the kernel as a float, so it wraps within 24 bits, where a float holds
    // every integer exactly.
    growCounter_ = (growCounter_ + 1) & kCounterMask;
  }
  pendingGrowth_ = 0;
  block[7] = 0;
  if (block[8] > 0) step(wipeKernel_);
}

void FrostEffect::traceGlass(KernelScope& scope) {
  // The trace takes the view block with a width and height of 0; only drawToScreen passes the
  // screen's size.
  const FrostViewBlock block = viewBlock(0, 0);
  scope.setPipeline(traceKernel_);
  scope.setTexture(frost_[std::size_t(frostIndex_)]->readView(), 0);
  scope.setTexture(cover_->readView(), 1);
  for (std::size_t index = 0; index < traced_.size(); ++index) {
    // The traced pictures take writable slots 2 to 4, after the frost field at 0 and the cover at
    // 1; drawToScreen reads them at slots 1 to 3.
    scope.setWritableTexture(*traced_[index], std::uint32_t(2 + index));
  }
  scope.setBytes(block.data(), sizeof block, 0);
  scope.dispatchThreads({tracedSize_.width, tracedSize_.height, 1}, kGroup);
}

void FrostEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const FrostViewBlock block = viewBlock(float(screen.size.width), float(screen.size.height));
  scope.setPipeline(showPipeline_);
  scope.setUniforms(block.data(), sizeof block);
  scope.setTexture(cover_->readView(), 0);
  for (std::size_t index = 0; index < traced_.size(); ++index) {
    scope.setTexture(traced_[index]->readView(), std::uint32_t(1 + index));
  }
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeFrost() { return std::make_unique<FrostEffect>(); }

}  // namespace lum
