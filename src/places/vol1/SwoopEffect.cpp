/*
 * Animates one curve and draws it either as glowing ribbons trailing its recent past or as a
 * spinning surface of revolution. `create` makes two pipelines and two dynamic vertex buffers.
 * Each `hear` then moves the five control points, steps the `SwoopShape` stage machine and
 * rebuilds the curve. It then fills and uploads either the surface mesh or the ribbon mesh,
 * listing that buffer for `frameWatchers`. `drawToScreen` draws whichever mesh is non-empty. Seeds
 * and environment overrides are read lazily by `start` on the first `hear`. Ribbon build timings
 * are shared across every instance in the process.
 */
#include "places/vol1/SwoopEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Used as they stand when `seedsFixed()` holds; otherwise each is passed through `seedFor` with
// the launch value, giving the wanders and the random stream different seeds.
constexpr std::uint32_t kWanderSeed = 376847;
constexpr std::uint32_t kRandomSeed = 0x9E3779B9u;
// Number of ribbon builds averaged into each verbose timing line.
constexpr int kReportBuilds = 120;

// The ribbon builds' time, shared by every Swoop opened in the process.
double buildMilliseconds = 0;
int builds = 0;

}  // namespace

bool SwoopEffect::create(const EffectContext& context) {
  device_ = context.device;
  launch_ = context.launch;
  // Returning before any pipeline or buffer is made leaves every later null check in `hear` and
  // `drawToScreen` skipping its work.
  if (!device_) {
    logErr("%s: SWOOP needs a render device.\n", kTag);
    return false;
  }
  // The ribbons add their glow to what is under them: the faded past selves tint the ground, never darken it.
  ribbonPipeline_ = device_->createPipeline("swoopVertex", "swoopFragment", PixelFormat::RGBA16Float, true, true,
                                            false, true, 1);
  // Capacity matches the GPU buffer's size in vertices; `hear` uploads only when the built mesh
  // fits within that count.
  ribbonVertices_.reserve(kRibbonVertices);
  ribbonBuffer_ = device_->createDynamicBuffer(kRibbonVertices * sizeof(SwoopRibbonVertex));
  surfacePipeline_ = device_->createPipeline("swoopSurfaceVertex", "swoopSurfaceFragment", PixelFormat::RGBA16Float,
                                             true, false, false, false, 1);
  surfaceVertices_.reserve(kSurfaceVertices);
  surfaceBuffer_ = device_->createDynamicBuffer(kSurfaceVertices * sizeof(SwoopSurfaceVertex));
  return true;
}

// Read once, at the first frame: the seeds, the quick teapot and the forced stage.
void SwoopEffect::start() {
  // Set before the seeding so the lazy call in `hear` happens exactly once.
  started_ = true;
  const bool fixed = seedsFixed();
  const std::uint32_t seed = fixed ? kWanderSeed : seedFor(launch_, kWanderSeed);
  // Every control point draws its frequencies and phases from the same seed, told apart by its
  // index `k`.
  for (std::uint32_t k = 0; k < wanders_.size(); ++k) wanders_[k] = SwoopWander::seeded(seed, k);
  random_ = fixed ? kRandomSeed : seedFor(launch_, kRandomSeed);
  // Only the variable's presence matters: any value shortens the first wait and every later wait
  // to 1.5 s.
  if (std::getenv("LUM_SWOOP_TEAPOT")) {
    teapotWait_ = 1.5;
    quickTeapot_ = true;
  }
  if (const char* mode = std::getenv("LUM_SWOOP_MODE")) {
    const std::string_view word = mode;
    if (word == "open") {
      // Forced values are `SwoopShape` stages (0 open, 2 knot, 4 surface); `advance` then pins the
      // stage and its weights.
      shape_.forced = 0;
    } else if (word == "knot") {
      shape_.forced = 2;
    } else if (word == "surface") {
      shape_.forced = 4;
    } else if (word == "bowl") {
      // The bowl is the surface stage with `bowl` set, which `advance` turns into a surface swept
      // from the open, unknotted curve.
      shape_.forced = 4;
      shape_.bowl = true;
    } else {
      logErr("%s: LUM_SWOOP_MODE is set to '%s', which is not one of open, knot, surface or bowl.\nThe setting is "
             "ignored and SWOOP chooses for itself, exactly as if it had not been set.\n",
             kTag, mode);
    }
  }
}

// Xorshift step on the member state; the low 24 bits scaled by 2^-24 give [0, 1), e.g. low bits
// 0x800000 give 0.5.
float SwoopEffect::nextRandom() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ & 0xFFFFFFu) * 0x1p-24f;
}

void SwoopEffect::hear(const Hearing& hearing) {
  if (!started_) start();
  // Cleared every frame so `frameWatchers` lists only buffers refilled by this call.
  watcherCount_ = 0;
  if (hearing.uniforms) uniforms_ = *hearing.uniforms;
  const double dt = hearing.dt;
  // Mean band level times 22, clamped: a mean of 0.02 gives loudness 0.44 and amplitude 0.45 +
  // 0.55 × 0.44 ≈ 0.69.
  const float loudness = hearing.uniforms
                             ? std::clamp((hearing.uniforms->low + hearing.uniforms->mid + hearing.uniforms->high) /
                                              3 * 22,
                                          0.0f, 1.0f)
                             : 0.0f;
  const float amplitude = 0.45f + 0.55f * loudness;
  // The wander phase, like `knotPhase_` below, stands still while any surface is showing.
  if (shape_.surface <= 0) phase_ += dt * (0.95 + 2.6 * loudness);
  const auto phase = static_cast<float>(phase_);
  for (std::size_t k = 0; k < points_.size(); ++k) {
    const SwoopWander& w = wanders_[k];
    float x = 0, y = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      x += std::sin(w.frequencies[j] * phase + w.phases[j]);
      y += std::sin(w.frequencies[3 + j] * phase + w.phases[3 + j]);
    }
    // Each sum of three sines lies in [−3, 3], so each coordinate stays within ±1.7 × amplitude.
    points_[k] = {amplitude * 1.7f * x / 3, amplitude * 1.7f * y / 3};
  }
  // One random draw per frame, even when the stage is forced and `advance` ignores it.
  shape_.advance(dt, nextRandom());
  spin_ += dt * (0.31 + 0.95 * loudness);
  if (shape_.surface <= 0) knotPhase_ += dt * (0.1 + 1.45 * loudness);
  // Hue drifts only in proportion to how knotted the curve is; it holds still while the curve is
  // open.
  hueDrift_ += dt * 0.055 * shape_.knotted;
  hueNow_ = static_cast<float>(hueDrift_);
  makeCurve(loudness);

  if (shape_.surface > 0) {
    stepSurface(hearing, loudness);
  } else {
    // Clearing `frozen_` makes the next surface stage capture the curve as it is then.
    frozen_ = false;
    surfaceVertices_.clear();
  }
  // Zero-length frames and surface frames add nothing, so a pause does not fill the trail with
  // copies of one curve.
  if (dt > 0 && shape_.surface <= 0) {
    // Steps the head back one slot, wrapping 0 to 63; the newest curve sits at `head` and the k-th
    // older at (head + k) mod 64, as `buildSwoopRibbons` expects.
    historyHead_ = (historyHead_ + 63) % 64;
    history_[static_cast<std::size_t>(historyHead_)] = curve_;
    historyCount_ = std::min(historyCount_ + 1, 64);
  }
  // While the surface has vertices, the ribbons are emptied and not drawn.
  if (!surfaceVertices_.empty()) {
    ribbonVertices_.clear();
  } else {
    buildRibbons();
    // Listed as a watcher only after a successful upload of a mesh that fits the buffer.
    if (!ribbonVertices_.empty() && ribbonBuffer_ && ribbonVertices_.size() <= kRibbonVertices &&
        ribbonBuffer_->update(ribbonVertices_.data(), ribbonVertices_.size() * sizeof(SwoopRibbonVertex))) {
      watchers_[watcherCount_++] = ribbonBuffer_;
    }
  }
}

// The open curve, drawn towards its closed loop by `closed` and towards the turning knot by `knotted`.
void SwoopEffect::makeCurve(float loudness) {
  const double tilt = 0.61 * spin_;
  // The knot index is wrapped into the table's four entries.
  const SwoopKnot& knot = kSwoopKnots[static_cast<std::size_t>(shape_.knot) % kSwoopKnots.size()];
  for (std::size_t i = 0; i < kSwoopCurvePoints; ++i) {
    // t runs from 0 to 1 across the 128 points.
    const float t = static_cast<float>(i) / 127;
    const std::array<float, 2> open = catmullRomOpen(points_, t);
    const float s = 5 * t;
    const auto whole = static_cast<int>(std::floor(s));
    // The closed loop has five spans over t. At t = 1, s = 5 and n wraps to 0 with u = 0, so the
    // loop ends on point 0, where it began.
    const int n = whole % 5;
    const float u = s - static_cast<float>(whole);
    const auto at = [&](int offset, int axis) {
      // Adding 5 keeps the offset −1 index non-negative before the modulo.
      return points_[static_cast<std::size_t>((n + offset + 5) % 5)][static_cast<std::size_t>(axis)];
    };
    float point[2];
    for (int axis = 0; axis < 2; ++axis) {
      const float p0 = at(-1, axis), p1 = at(0, axis), p2 = at(1, axis), p3 = at(2, axis);
      const float closedPoint = 0.5f * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                        (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
      // `closed` blends linearly: 0 keeps the open spline, 1 gives the closed loop.
      point[axis] = open[static_cast<std::size_t>(axis)] +
                    shape_.closed * (closedPoint - open[static_cast<std::size_t>(axis)]);
    }
    if (shape_.knotted > 0) {
      const double z = kTwoPi * t + knotPhase_;
      // A (p, q) torus knot whose tube radius grows with loudness. For the {1, 0} entry, q = 0
      // makes r constant and depth zero, giving a circle of radius 0.9 at silence.
      const double r = knot.scale * (std::cos(knot.q * z) + 2 + 0.85 * loudness);
      const double x = r * std::cos(knot.p * z), y = r * std::sin(knot.p * z);
      const double depth = 1.35 * knot.scale * std::sin(knot.q * z);
      // The knot is turned by `spin_` about the vertical axis, then tipped by `tilt` before its
      // depth is dropped.
      const double turnedX = x * std::cos(spin_) + depth * std::sin(spin_);
      const double turnedY = y * std::cos(tilt) - std::sin(tilt) * (depth * std::cos(spin_) - x * std::sin(spin_));
      point[0] += shape_.knotted * (static_cast<float>(turnedX) - point[0]);
      point[1] += shape_.knotted * (static_cast<float>(turnedY) - point[1]);
    }
    curve_[i] = point[0];
    curve_[kSwoopCurvePoints + i] = point[1];
  }
}

void SwoopEffect::stepSurface(const Hearing& hearing, float loudness) {
  if (!frozen_) {
    // The surface is swept from the curve captured on its first frame, while `curve_` keeps being
    // recomputed.
    frozenCurve_ = curve_;
    frozen_ = true;
  }
  const double dt = hearing.dt;
  // Drawn on every surface frame, used only when a flight starts or ends.
  const float b = nextRandom();
  if (dt > 0) {
    if (teapot_.clock >= 0) {
      teapot_.clock += dt;
      // A flight lasts 2.4 s of clock. A clock of −1 marks no flight, and the wait until the next
      // one is counted down instead.
      if (teapot_.clock >= 2.4) {
        teapot_.clock = -1;
        // The next wait falls between 180 and 660 s, or is 1.5 s in quick mode.
        teapotWait_ = quickTeapot_ ? 1.5 : 180 + 480 * static_cast<double>(b);
      }
    } else {
      teapotWait_ -= dt;
      if (teapotWait_ <= 0) {
        teapot_.clock = 0;
        teapotAngle_ = static_cast<float>(kTwoPi) * b;
        teapot_.heading = {std::cos(teapotAngle_), 0.45f * std::sin(teapotAngle_)};
      }
    }
  }
  surfaceSpin_ += dt * (0.22 + 1.35 * loudness);
  // The axis (tiltC, 1, tiltA) wobbles up to 0.55 either way from vertical, following scene time;
  // `rotation` normalises it.
  const double g = 0.13 * hearing.seconds;
  const auto tiltA = static_cast<float>(0.55 * std::sin(0.63 * g + 1.7));
  const auto tiltC = static_cast<float>(0.55 * std::sin(g));
  buildSwoopSurface(frozenCurve_, shape_.surface, surfaceSpin_, {tiltC, 1, tiltA}, hueNow_, teapot_,
                    surfaceVertices_);
  // With the surface fully swept, the sweep and tripod alone take 73224 of the 76776 vertex slots.
  if (!surfaceVertices_.empty() && surfaceBuffer_ && surfaceVertices_.size() <= kSurfaceVertices &&
      surfaceBuffer_->update(surfaceVertices_.data(), surfaceVertices_.size() * sizeof(SwoopSurfaceVertex))) {
    watchers_[watcherCount_++] = surfaceBuffer_;
  }
}

void SwoopEffect::buildRibbons() {
  const auto start = std::chrono::steady_clock::now();
  buildSwoopRibbons({&history_, historyHead_, historyCount_}, hueNow_, ribbonVertices_);
  buildMilliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // After 120 builds, the mean over them is logged if verbose and both shared totals restart.
  if (++builds < kReportBuilds) return;
  if (verbose()) logOut("  swoop: build %.2f ms mean, %zu vertices\n", buildMilliseconds / builds, ribbonVertices_.size());
  buildMilliseconds = 0;
  builds = 0;
}

std::span<const std::shared_ptr<DynamicBuffer>> SwoopEffect::frameWatchers() {
  // Only the first `watcherCount_` entries belong to this frame.
  return {watchers_.data(), watcherCount_};
}

void SwoopEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  EncodeScope& scope = *screen.scope;
  // The surface is drawn with depth testing on and the ribbons after it with depth off, so ribbons
  // lie over anything already drawn.
  if (!surfaceVertices_.empty() && surfacePipeline_ && surfaceBuffer_) {
    scope.setPipeline(surfacePipeline_);
    scope.setDepthState(screen.depthOn);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(surfaceBuffer_, 1);
    scope.drawTriangles(static_cast<std::uint32_t>(surfaceVertices_.size()), 0);
  }
  if (ribbonPipeline_ && ribbonBuffer_ && !ribbonVertices_.empty()) {
    scope.setPipeline(ribbonPipeline_);
    scope.setDepthState(screen.depthOff);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(ribbonBuffer_, 1);
    scope.drawTriangles(static_cast<std::uint32_t>(ribbonVertices_.size()), 0);
  }
}

std::unique_ptr<EffectModule> makeSwoop() { return std::make_unique<SwoopEffect>(); }

}  // namespace lum
