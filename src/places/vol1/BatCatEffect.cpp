/*
 * Draws a feedback ring at half the window's size and composites it to the screen, with a troupe
 * of figures stepped by onsets, kicks and tempo. `hear` copies the frame's uniforms and overwrites
 * fields at fixed byte offsets, which must match the shaders' layout. It fills them with the stage
 * size, a smoothed loudness, the troupe and a hue-cycling palette. `encode` then draws the ring
 * into the stage's canvas, reading the previous canvas, and `drawToScreen` composites the shown
 * canvas. A canvas counts as shown only after both have run on an unpaused frame.
 */
#include "places/vol1/BatCatEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hearing/Heard.h"
#include "os/Log.h"
#include "places/common/OklabColour.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kLightness = 0.72f;
constexpr std::size_t kPaletteSize = 8;
constexpr double kLogSeconds = 5;

// memcpy writes a float at any byte offset of the block without casting the block to a float
// pointer.
void put(FrameUniforms& block, std::size_t offset, float value) {
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

void putColour(FrameUniforms& block, std::size_t red, std::size_t green, std::size_t blue, const LinearRgb& colour) {
  put(block, red, colour.red);
  put(block, green, colour.green);
  put(block, blue, colour.blue);
}

// Half a side, rounded down, at least 1.
std::uint32_t halfSide(std::uint32_t side) { return side < 2 ? 1 : side / 2; }

}  // namespace

// Read once per process; an unset, unparsable, partly numeric or non-positive value gives 5.5.
double ringThickness() {
  static const double thickness = [] {
    const char* value = std::getenv("LUM_RING_THICKNESS");
    if (!value) return 5.5;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    return end != value && *end == '\0' && number > 0 ? number : 5.5;
  }();
  return thickness;
}

bool BatCatEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: BatCat needs a render device.\n", kTag);
    return false;
  }
  ring_ = device_->createPipeline("fullscreenVertex", "ringFragment", PixelFormat::RGBA16Float, false, false, false,
                                  false, 1);
  composite_ = device_->createPipeline("fullscreenVertex", "compositeFragment", PixelFormat::RGBA16Float, false,
                                       false, false, false, 1);
  if (!ring_ || !composite_) {
    logErr("%s: could not build BatCat's %s pipeline, so this effect cannot run.\n", kTag,
           ring_ ? "composite" : "ring");
    return false;
  }
  return stage_.create(*device_);
}

void BatCatEffect::hear(const Hearing& hearing) {
  paused_ = hearing.paused;
  if (!hearing.uniforms || !hearing.heard || !device_) return;
  uniforms_ = *hearing.uniforms;
  // A failed resize skips the rest, so the block keeps the copied values without this frame's
  // overrides.
  if (!stage_.resize(*device_, halfSide(hearing.width), halfSide(hearing.height))) return;
  put(uniforms_, 16, static_cast<float>(stage_.width()));
  put(uniforms_, 20, static_cast<float>(stage_.height()));
  put(uniforms_, 60, 0.0625f);

  // Counts the 60 Hz frames in this step: a dt of 1/30 gives 2, a paused frame gives 0, and a dt
  // outside 0 to 1 counts as one frame.
  const float frames = paused_ ? 0.0f : hearing.dt > 0 && hearing.dt < 1 ? static_cast<float>(hearing.dt * 60) : 1.0f;
  const float loudness = hearing.uniforms->capturePeak;
  // Rises fast and falls slowly: per frame, a louder peak closes 45% of the gap and a quieter one
  // 8%.
  const float keep = std::pow(level_ < loudness ? 0.55f : 0.92f, frames);
  level_ += (loudness - level_) * (1 - keep);
  // In pixels this is 5.5 at 1080 rows, scaled by 1 + level and kept to at least 2, then divided
  // by the width: level 0 on 1920 by 1080 gives 5.5 / 1920 ≈ 0.00286.
  const double thickness =
      std::max(2.0, hearing.height / 1080.0 * ringThickness() * (1 + level_)) / std::max(hearing.width, 1u);
  put(uniforms_, 72, static_cast<float>(thickness));

  if (!paused_) {
    troupe_.step(hearing.seconds, hearing.dt,
                 {hearing.heard->onset, hearing.heard->kick, hearing.heard->tempoGuess});
  }
  writeTroupe(frames);
  put(uniforms_, 88, stage_.shownOnce() ? 1.0f : 0.0f);
  writeColours(hearing.cycle);
  report(hearing.seconds, hearing.cycle);
}

void BatCatEffect::writeTroupe(float frames) {
  const std::array<float, 2> centre = troupe_.centre();
  const float c = troupe_.turnCosine();
  const float s = troupe_.turnSine();
  // Each figure is turned by the troupe's angle, moved by its centre, and mapped from -1..1 to
  // 0..1.
  for (std::size_t k = 0; k < BatCatTroupe::kFigures; ++k) {
    const BatCatFigure& figure = troupe_.figures()[k];
    const float x = figure.position[0];
    const float y = figure.position[1];
    put(uniforms_, 476 + 4 * k, 0.5f + 0.5f * (x * c - y * s + centre[0]));
    put(uniforms_, 508 + 4 * k, 0.5f + 0.5f * (x * s + y * c + centre[1]));
    put(uniforms_, 540 + 4 * k, figure.heading + troupe_.turn());
    put(uniforms_, 572 + 4 * k, figure.fade);
  }
  put(uniforms_, 64, 0.5f + 0.5f * centre[0]);
  put(uniforms_, 68, 0.5f + 0.5f * centre[1]);
  put(uniforms_, 76, 0.94f);
  // Per-frame factors are raised to `frames`, so their effect per second holds at any frame rate.
  put(uniforms_, 80, std::pow(1.02f, frames) + 0.06f);
  put(uniforms_, 84, std::pow(0.91f, frames));
  put(uniforms_, 92, 5.0f);
  put(uniforms_, 96, 0.0f);
  put(uniforms_, 100, troupe_.frameTurn());
}

void BatCatEffect::writeColours(double phase) {
  putColour(uniforms_, 48, 52, 56, mostChromatic(kLightness, static_cast<float>(kTwoPi * phase)));
  for (std::size_t i = 0; i < kPaletteSize; ++i) {
    // Hues step 0.17 of a turn apart, and all of them shift with the cycle's phase.
    const auto hue = static_cast<float>(kTwoPi * (phase + 0.17 * static_cast<double>(i)));
    putColour(uniforms_, 604 + 4 * i, 636 + 4 * i, 668 + 4 * i, mostChromatic(kLightness, hue));
  }
}

void BatCatEffect::report(double seconds, double phase) {
  // The first call only starts the log clock.
  if (!logClockStarted_) {
    logClockStarted_ = true;
    lastLog_ = seconds;
    return;
  }
  if (seconds - lastLog_ < kLogSeconds) return;
  // The clock moves on even when not verbose, so lines stay at least five seconds apart.
  lastLog_ = seconds;
  if (!verbose()) return;
  float lead[3];
  std::memcpy(lead, reinterpret_cast<const unsigned char*>(&uniforms_) + 48, sizeof lead);
  const std::array<float, 2> centre = troupe_.centre();
  logOut("  batcat: circle linear P3 (%.3f, %.3f, %.3f) at hue turn %.3f\n", lead[0], lead[1], lead[2], phase);
  logOut("  troupe: rotation %.3f rad, rate %.4f rad/s, frame delta %.6f, centre (%.3f, %.3f), sides %zu\n",
         troupe_.turn(), troupe_.frameTurn() * 60, troupe_.frameTurn(), centre[0], centre[1],
         static_cast<std::size_t>(troupe_.sides()));
}

void BatCatEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !ring_) return;
  if (std::unique_ptr<PassScope> scope = stage_.open(*encoder.passes, {}, paused_)) {
    scope->setPipeline(ring_);
    if (const RenderTarget* previous = stage_.previousTarget()) scope->setTexture(previous->readView(), 0);
    scope->setUniforms(&uniforms_, sizeof uniforms_);
    scope->drawFullscreenTriangle();
    // The pass ends before the stage is told it was drawn.
    scope.reset();
    stage_.markDrawn();
  }
  // The screen pass reads the canvas to show, so the frame keeps it until the frame has completed.
  if (std::shared_ptr<RenderTarget> shown = stage_.target(false)) encoder.passes->keep(std::move(shown));
}

void BatCatEffect::drawToScreen(const ScreenDraw& screen) {
  const std::shared_ptr<RenderTarget> shown = stage_.target(false);
  if (!screen.scope || !shown || !composite_) return;
  screen.scope->setPipeline(composite_);
  screen.scope->setUniforms(&uniforms_, sizeof uniforms_);
  screen.scope->setTexture(shown->readView(), 0);
  screen.scope->drawFullscreenTriangle();
  // Only an unpaused frame that drew a canvas marks it as shown once, which the next `hear` writes
  // at offset 88.
  if (!paused_ && stage_.drawn()) stage_.setShownOnce();
}

std::unique_ptr<EffectModule> makeBatCat() { return std::make_unique<BatCatEffect>(); }

}  // namespace lum
