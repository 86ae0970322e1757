/*
 * Runs the Worley effect frame by frame. create takes the device and the slideshow, draws the
 * starting drift, churn and walk position from the launch seed unless seeds are fixed, and makes
 * the two pipelines, the warp buffer and a blank texel. hear must come first each frame: it copies
 * the frame uniforms, advances drift, churn and the walk, steps and uploads the warp field, and
 * writes each value as a float at a fixed byte offset of that copy. encode draws the cells into
 * the half-size scene target with those uniforms, and drawToScreen composites that target.
 */
#include "places/vol1/WorleyEffect.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Random.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// The place's four letters, WORL, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x574F524C;
constexpr float kWarpAmplitude = 1.3f;
constexpr float kWarpCellSize = 0.25f;
constexpr int kReportFrames = 300;

// Frames until the next report, shared by every Worley opened in the process.
int reportCountdown = 0;

// Narrows the value to float and copies its four bytes `offset` bytes into the block; the caller
// keeps offset plus four within the block.
void put(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &word, sizeof word);
}

// The variable's value read as a number (text that is not one reads as 0), or `unset`.
double numberOr(const char* name, double unset) {
  const char* value = std::getenv(name);
  return value ? std::atof(value) : unset;
}

}  // namespace

// Splits the fractional part of `order` into quarters: k picks the starting column, t the place
// within the quarter (eased by the quintic fade), and column (k + 1) mod 4 the end, so order 1
// comes back to (1, 0, 0). Example: order 0.375 gives f 1.5, k 1, t 0.5, eased 0.5, halfway from
// (−1, 1, 0) to (0, −1, 1): (−0.5, 0, 0.5).
std::array<float, 3> worleyWeights(double order) {
  static constexpr float kTables[3][4] = {{1, -1, 0, -1}, {0, 1, -1, 0}, {0, 0, 1, 1}};
  const double f = 4 * (order - std::floor(order));
  const int k = std::min(static_cast<int>(f), 3);
  const double t = f - k;
  const auto w = static_cast<float>(t * t * t * (t * (6 * t - 15) + 10));
  std::array<float, 3> weights{};
  for (std::size_t i = 0; i < 3; ++i) {
    weights[i] = kTables[i][k] + w * (kTables[i][(k + 1) % 4] - kTables[i][k]);
  }
  return weights;
}

double worleyChurnRate() {
  static const double rate = numberOr("LUM_WORLEY_CHURN", -1);
  return rate;
}

// Only whole numbers count: hear multiplies by 0.25, so a value n pins the walk at the start of
// quarter n mod 4, and any negative value leaves the walk free.
double worleyHeldOrder() {
  static const double order = [] {
    const char* value = std::getenv("LUM_WORLEY_ORDER");
    return value ? static_cast<double>(std::atoi(value)) : -1.0;
  }();
  return order;
}

double worleyCrease() {
  static const double crease = numberOr("LUM_WORLEY_CREASE", 4);
  return crease;
}

bool WorleyEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  if (!seedsFixed()) {
    // The four draws come from one state in a fixed sequence, so reordering them changes every
    // seeded launch; with fixed seeds drift, churn and order stay at zero.
    std::uint32_t state = seedFor(context.launch, kSeedTag);
    const double driftX = 64 * unit24(xorshift32(state));
    const double driftY = 64 * unit24(xorshift32(state));
    drift_ = {driftX, driftY};
    churn_ = 64 * unit24(xorshift32(state));
    order_ = unit24(xorshift32(state));
  }
  if (!device_) {
    logErr("%s: WORLEY needs a render device.\n", kTag);
    return false;
  }
  if (!photos_) {
    logErr("%s: WORLEY shows the slideshow's pictures and was handed no slideshow (effect/Effect, "
           "EffectContext::photos), so this effect cannot run.\n",
           kTag);
    return false;
  }
  cells_ = device_->createPipeline("fullscreenVertex", "worleyFragment", PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  composite_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float, false,
                                       false, false, false, 1);
  warpBuffer_ = device_->createDynamicBuffer(sizeof(float) * 2 * WorleyField::kCells);
  const std::uint8_t zero = 0;
  // One zero texel, bound at texture slots 0 and 1 whenever the slideshow has no current or
  // incoming picture, so the cell shader always gets both textures.
  blankTexel_ = device_->createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &zero, 1);
  if (!blankTexel_) {
    logErr("%s: WORLEY could not make the one texel it binds where no picture is chosen.\n", kTag);
    return false;
  }
  return true;
}

bool WorleyEffect::ensureScene(std::uint32_t width, std::uint32_t height) {
  // Half the drawable on each side, never below 1: 1920 × 1080 gives 960 × 540, a width of 1 gives
  // 1.
  const std::uint32_t sceneWidth = std::max<std::uint32_t>(width / 2, 1);
  const std::uint32_t sceneHeight = std::max<std::uint32_t>(height / 2, 1);
  if (scene_ && scene_->description().width == sceneWidth && scene_->description().height == sceneHeight) {
    return true;
  }
  // A failed allocation leaves scene_ empty, so encode and drawToScreen draw nothing and the next
  // hear tries again.
  scene_ = device_->createRenderTarget(describePicture(sceneWidth, sceneHeight, PixelFormat::RGBA16Float));
  if (!scene_) {
    logErr("%s: could not allocate the %ux%u surface this effect renders into, so this frame is being skipped.\n"
           "The next frame tries again.  This is the machine being short of graphics memory.\n",
           kTag, sceneWidth, sceneHeight);
    return false;
  }
  if (verbose()) logOut("%s: scene target now %ux%u (drawable %ux%u)\n", kTag, sceneWidth, sceneHeight, width, height);
  return true;
}

void WorleyEffect::stepField(const Heard& heard, double step) {
  const auto started = std::chrono::steady_clock::now();
  field_->step(heard.spectrum, step, kWarpAmplitude, kWarpCellSize, heard.onset || heard.kick);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
  // The countdown starts at 0, so the first step in the process reports, then one in every 300
  // steps counted over all Worley effects together.
  if (reportCountdown-- <= 1) {
    reportCountdown = kReportFrames;
    if (verbose()) logOut("  worley: warp step %.3f ms for %d cells\n", took.count(), int{WorleyField::kCells});
  }
}

void WorleyEffect::hear(const Hearing& hearing) {
  // Cleared before any early return, so a frame that stops short offers no warp buffer.
  watcherCount_ = 0;
  if (!hearing.uniforms || !hearing.heard || !device_ || !photos_) return;
  uniforms_ = *hearing.uniforms;
  if (!ensureScene(hearing.width, hearing.height)) return;
  // A step outside (0, 1) counts as 0, freezing churn, drift, the walk, the field's easing and the
  // slideshow for this frame.
  const double step = hearing.dt > 0 && hearing.dt < 1 ? hearing.dt : 0;
  if (worleyChurnRate() >= 0) churn_ += step * worleyChurnRate();
  put(uniforms_, 1816, churn_);
  if (step > 0) {
    const double low = uniforms_.low, middle = uniforms_.mid, high = uniforms_.high;
    // Full speed is 0.22 a second, reached from a low band of 0.05 up; the heading comes from two
    // slow sines of the clock, so its path depends on time alone.
    const double speed = step * 0.22 * std::clamp(20 * low, 0.0, 1.0);
    const double heading =
        2.4 * std::sin(0.7 + 0.0909 * hearing.seconds) + 1.7 * std::sin(2.1 + 0.0345 * hearing.seconds);
    drift_[0] += speed * std::cos(heading);
    drift_[1] += speed * std::sin(heading);
    // The walk moves 0.015 to 0.06 a second, full once the three bands average 0.025: a whole walk
    // takes about 67 seconds in silence and about 17 at full speed.
    order_ += step * (0.015 + 0.045 * std::clamp(40 * (low + middle + high) / 3, 0.0, 1.0));
  }
  put(uniforms_, 1832, drift_[0]);
  put(uniforms_, 1836, drift_[1]);
  // A held order overrides the advance just made, so the walk stays put however loud the music.
  if (worleyHeldOrder() >= 0) order_ = worleyHeldOrder() * 0.25;
  const std::array<float, 3> weights = worleyWeights(order_);
  for (std::size_t i = 0; i < 3; ++i) put(uniforms_, 1804 + 4 * i, weights[i]);

  stepField(*hearing.heard, step);
  if (warpBuffer_ && warpBuffer_->update(field_->warp().data(), sizeof(float) * field_->warp().size())) {
    watchers_[0] = warpBuffer_;
    watcherCount_ = 1;
  }
  put(uniforms_, 1824, kWarpAmplitude);
  put(uniforms_, 1828, kWarpCellSize);
  put(uniforms_, 1840, 48.0);
  put(uniforms_, 1844, 0.8);
  put(uniforms_, 1848, field_->maxWarp() + 0.56568545);
  put(uniforms_, 1852, 2.6);
  put(uniforms_, 1876, worleyCrease());

  // Whether a current picture exists is read before the slideshow advances, its fade after.
  put(uniforms_, 1880, photos_->frame().current ? 1.0 : 0.0);
  put(uniforms_, 1888, 0.0);
  photos_->advance(step);
  put(uniforms_, 1884, photos_->frame().fade);
}

std::span<const std::shared_ptr<DynamicBuffer>> WorleyEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void WorleyEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !scene_ || !cells_ || !photos_) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples the cells, so the frame keeps them until it has completed.
  passes.keep(scene_);
  // cellsPass_ is a member, so its description is reused each frame; the colour is not loaded
  // because the fullscreen triangle covers every pixel.
  PassDescription& description = cellsPass_;
  description.label = "Worley's cells";
  ColorAttachment colour;
  colour.target = scene_.get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  description.colorAttachments.assign(1, colour);
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setPipeline(cells_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  if (warpBuffer_) scope->setFragmentBuffer(warpBuffer_, 2);
  const SlideshowFrame frame = photos_->frame();
  scope->setTexture(frame.current ? frame.current->readView() : blankTexel_->readView(), 0);
  scope->setTexture(frame.incoming ? frame.incoming->readView() : blankTexel_->readView(), 1);
  scope->drawFullscreenTriangle();
}

void WorleyEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !scene_ || !composite_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(composite_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setTexture(scene_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeWorley() { return std::make_unique<WorleyEffect>(); }

}  // namespace lum
