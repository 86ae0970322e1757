/*
 * Drives the marsh from the music and puts the painted frame on screen. create chooses joined
 * strokes for a processor-drawn device, builds the pipeline, seeds the marsh from the launch and
 * makes the vertex buffer. Each hear call steps the marsh, repaints the whole scene into the
 * canvas and uploads the vertices, and drawToScreen draws them only if that upload succeeded.
 */
#include "painting/PapyrusEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "painting/PapyrusScene.h"
#include "render/EncodeScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr std::size_t kBufferBytes = kPapyrusMostVertices * sizeof(PaintedVertex);

// Non-finite levels count as silence.
double levelOf(float value) { return std::isfinite(value) ? std::clamp<double>(value, 0.0, 1.0) : 0.0; }

// The mean level of the bands from `first` up to `end`; 0 over none.
double meanBand(const Hearing& hearing, std::size_t first, std::size_t end) {
  if (hearing.bands == nullptr || end <= first) return 0.0;
  double sum = 0;
  for (std::size_t i = first; i < end; ++i) sum += levelOf(hearing.bands[i]);
  return sum / static_cast<double>(end - first);
}

double loudness(std::span<const float> wave) {
  if (wave.empty()) return 0.0;
  double sum = 0;
  for (float v : wave) {
    // Non-finite samples add nothing but still count in the mean below.
    if (std::isfinite(v)) sum += std::pow(std::clamp<double>(v, -1.0, 1.0), 2.0);
  }
  const double rms = std::sqrt(sum / static_cast<double>(wave.size()));
  // Scaled so an RMS of 0.2 gives 0.7 and anything from about 0.286 up gives 1; below 0.001 counts
  // as silence.
  return rms < 0.001 ? 0.0 : std::clamp(3.5 * rms, 0.0, 1.0);
}

}  // namespace

PapyrusEffect::~PapyrusEffect() = default;

void PapyrusEffect::seed(std::uint32_t launch) {
  const bool fixed = seedsFixed();
  const auto draw = [&](std::uint32_t tag, double range) {
    // With fixed seeds every offset is zero, so runs repeat.
    if (fixed) return 0.0;
    const std::uint32_t mixed = seedFor(launch, tag) * 0x9e3779b1u;
    // The top 24 bits of the mixed value as a fraction in [0, 1), times `range`.
    return static_cast<double>(mixed >> 8) * 0x1.0p-24 * range;
  };
  marsh_.travel = draw(0x50415055u, 1600);
  const std::uint32_t phaseTags[3] = {0x42495244u, 0x42495245u, 0x42495246u};
  const std::uint32_t wayTags[3] = {0x57415950u, 0x57415951u, 0x57415952u};
  for (int i = 0; i < 3; ++i) {
    // Added to the staggered phases freshMarsh set, not replacing them.
    marsh_.kingfishers[i].wingPhase += draw(phaseTags[i], kTwoPi);
    marsh_.kingfishers[i].pathCounter = static_cast<std::uint64_t>(draw(wayTags[i], 16777216.0));
  }
}

bool PapyrusEffect::create(const EffectContext& context) {
  if (context.device == nullptr) return false;
  processor_ = context.tier.processor;
  painter_.joinedStrokes = processor_;
  pipeline_ = context.device->createPipeline("papyrusVertex", "papyrusFragment", PixelFormat::RGBA16Float, false,
                                             true, false, false, 1);
  seed(context.launch);
  buffer_[0] = context.device->createDynamicBuffer(kBufferBytes);
  if (pipeline_ && buffer_[0]) return true;
  logErr("Papyrus: cannot create the painted geometry pipeline/buffer.\n");
  return false;
}

void PapyrusEffect::hear(const Hearing& hearing) {
  if (!hearing.paused) {
    const std::size_t n = hearing.bands != nullptr ? hearing.bandCount : 0;
    // The wind follows the whole wave; low and high are the means of the lowest and highest thirds
    // of the bands.
    stepMarsh(marsh_, loudness(hearing.wave), meanBand(hearing, 0, n / 3), meanBand(hearing, 2 * n / 3, n),
              hearing.dt, hearing.onset, hearing.tempo, hearing.section == 1);
  }
  // Even while paused, the marsh holds still but the scene is still repainted at the current size.
  const std::uint32_t w = std::max(hearing.width, 1u), h = std::max(hearing.height, 1u);
  frameBlock_ = {static_cast<float>(w), static_cast<float>(h), 0.0f, 0.0f};
  composeScene(painter_, marsh_, w, h, processor_);
  // Too many vertices or a failed update leaves uploaded_ false, so no watcher is reported and
  // nothing is drawn this frame.
  uploaded_ = buffer_[0] && painter_.vertices.size() <= kPapyrusMostVertices &&
              buffer_[0]->update(painter_.vertices.data(), painter_.vertices.size() * sizeof(PaintedVertex));
}

std::span<const std::shared_ptr<DynamicBuffer>> PapyrusEffect::frameWatchers() {
  if (!uploaded_) return {};
  return buffer_;
}

void PapyrusEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr || !uploaded_ || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(pipeline_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(frameBlock_.data(), sizeof frameBlock_);
  scope.setVertexBuffer(buffer_[0], 1);
  scope.drawTriangles(static_cast<std::uint32_t>(painter_.vertices.size()), 0);
}

void PapyrusEffect::statistics(std::vector<StatLine>& lines) {
  addRealStat(lines, "marsh wind", marsh_.wind);
  addRealStat(lines, "pace", marsh_.pace);
  addRealStat(lines, "new sounds a second", marsh_.newSounds);
  addCountStat(lines, "painted vertices", painter_.vertices.size());
}

std::unique_ptr<EffectModule> makePapyrus() { return std::make_unique<PapyrusEffect>(); }

}  // namespace lum
