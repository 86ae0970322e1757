/*
 * Drives an effect built on the slideshow's pictures. Each frame hear steps the warp points,
 * uploads them to a dynamic buffer, advances the slideshow and writes the sheet's sizes and the
 * slideshow's fade into its own copy of the frame uniforms. encode then renders the points into a
 * float field target, and drawToScreen draws a sheet of cells whose vertex stage reads that field
 * while sampling the current and incoming pictures. create must run first, and encode and
 * drawToScreen do nothing until hear has made a field.
 */
#include "places/vol1/MorphEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Room for fourteen warp-point records, of which six are used.
constexpr std::size_t kPointsBytes = 14 * sizeof(WarpPoint);
constexpr double kLongestStep = 1.0 / 30;
constexpr int kReportFrames = 300;

// Frames until the next report, shared by every Razoz opened in the process.
int reportCountdown = 0;

void put(FrameUniforms& block, std::size_t offset, float value) {
  // Stores a float at a byte offset inside the uniform block; memcpy keeps the write well defined
  // whatever member lies there.
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &value, sizeof value);
}

}  // namespace

std::array<std::uint32_t, 2> MorphEffect::sheetCells(bool processor) {
  // On the processor both counts are halved by integer division, so the sheet has about a quarter
  // of the cells.
  if (processor) return {kCellsAcross / 2, kCellsDown / 2};
  return {kCellsAcross, kCellsDown};
}

bool MorphEffect::create(const EffectContext& context) {
  // Members are taken before the checks; the pipelines and points buffer may come back empty
  // without failing create, and encode and drawToScreen test them before use.
  device_ = context.device;
  cells_ = sheetCells(context.tier.processor);
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: MORPH needs a render device.\n", kTag);
    return false;
  }
  if (!photos_) {
    logErr("%s: MORPH shows the slideshow's pictures and was handed no slideshow (effect/Effect, "
           "EffectContext::photos), so this effect cannot run.\n",
           kTag);
    return false;
  }
  sheet_ = device_->createPipeline("morphVertex", "morphFragment", PixelFormat::RGBA16Float, false, false, false,
                                   false, 1);
  fieldPipeline_ = device_->createPipeline("fullscreenVertex", "morphFieldFragment", PixelFormat::RGBA32Float, false,
                                           false, false, false, 1);
  pointsBuffer_ = device_->createDynamicBuffer(kPointsBytes);
  const std::uint8_t zero = 0;
  // A 1×1 single-channel texel of 0, bound wherever the slideshow has no picture so both picture
  // slots always hold a texture.
  blankTexel_ = device_->createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &zero, 1);
  if (!blankTexel_) {
    logErr("%s: MORPH could not make the one texel it binds where no picture is chosen.\n", kTag);
    return false;
  }
  return true;
}

void MorphEffect::ensureField(std::uint32_t width, std::uint32_t height) {
  const std::array<std::uint32_t, 2> size = morphFieldSize(width, height);
  // Remade only when morphFieldSize gives a new size or there is no field yet.
  if (size == fieldSize_ && field_) return;
  // A field that cannot be made now is tried again next frame; the old one stays meanwhile.
  if (std::shared_ptr<RenderTarget> made =
          device_->createRenderTarget(describePicture(size[0], size[1], PixelFormat::RGBA32Float))) {
    field_ = std::move(made);
    fieldSize_ = size;
  }
}

void MorphEffect::hear(const Hearing& hearing) {
  // Cleared first so any early return leaves frameWatchers empty for this frame.
  watcherCount_ = 0;
  if (!hearing.uniforms || !device_ || !photos_) return;
  uniforms_ = *hearing.uniforms;
  // Steps outside (0, 1) s freeze the warp and the slideshow; others are capped at 1/30 s, so 0.05
  // becomes about 0.033.
  const double step = hearing.dt > 0 && hearing.dt < 1 ? std::min(hearing.dt, kLongestStep) : 0.0;
  ensureField(hearing.width, hearing.height);
  const std::span<const float> bands(hearing.uniforms->bands, FrameUniforms::bandCount);
  warp_.step(step, hearing.seconds, bands, hearing.uniforms->aspect, points_);
  // The buffer is offered as a frame watcher only when this frame's upload succeeded.
  if (pointsBuffer_ && pointsBuffer_->update(points_.data(), sizeof points_)) {
    watchers_[0] = pointsBuffer_;
    watcherCount_ = 1;
  }
  report(hearing.width, hearing.height, hearing.uniforms->aspect);

  photos_->advance(step);
  const SlideshowFrame frame = photos_->frame();
  // Fixed byte offsets in the copy that the shaders receive: whether a current picture exists (1
  // or 0), the fade, a zero, the cell counts, the point count and the field size.
  put(uniforms_, 1880, frame.current ? 1.0f : 0.0f);
  put(uniforms_, 1884, frame.fade);
  put(uniforms_, 1888, 0.0f);
  put(uniforms_, 1856, static_cast<float>(cells_[0]));
  put(uniforms_, 1860, static_cast<float>(cells_[1]));
  put(uniforms_, 1864, static_cast<float>(MorphWarp::kPoints));
  put(uniforms_, 1868, static_cast<float>(fieldSize_[0]));
  // fieldSize_ stays the previous field's size when this frame's remake failed, matching the field
  // still bound.
  put(uniforms_, 1872, static_cast<float>(fieldSize_[1]));
}

void MorphEffect::report(std::uint32_t width, std::uint32_t height, float aspect) {
  // The shared countdown starts at 0, so the first call in the process reports; after that every
  // 300th call does, across all instances, and only when verbose.
  if (reportCountdown-- <= 1) {
    reportCountdown = kReportFrames;
    if (verbose()) {
      double peak = 0, sum = 0;
      for (const WarpPoint& point : points_) {
        const double reach = std::hypot(point.displacementX, point.displacementY);
        peak = std::max(peak, reach);
        sum += reach;
      }
      logOut("  morph: %zu points, |d| peak %.4f mean %.4f, clamp hits %d, reach peak %.3f, speed peak %.2f, "
             "impulse peak %.2f | drawable %ux%u aspect %.4f field %ux%u\n",
             points_.size(), peak, sum / static_cast<double>(points_.size()), warp_.clampHits(), warp_.reachPeak(),
             warp_.speedPeak(), warp_.impulsePeak(), width, height, aspect, fieldSize_[0], fieldSize_[1]);
    }
  }
  // Peaks are reset after every step, so a report shows only the current frame's peaks.
  warp_.resetPeaks();
}

std::span<const std::shared_ptr<DynamicBuffer>> MorphEffect::frameWatchers() {
  // Holds the points buffer or nothing, as hear decided.
  return {watchers_.data(), watcherCount_};
}

void MorphEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes || !field_ || !fieldPipeline_ || !pointsBuffer_) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples the field, so the frame keeps it until it has completed.
  passes.keep(field_);
  PassDescription& description = fieldPass_;
  description.label = "Razoz's warp field";
  ColorAttachment colour;
  colour.target = field_.get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  description.colorAttachments.assign(1, colour);
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setPipeline(fieldPipeline_);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  // The field shader gets uniforms_ as filled by hear and the points at fragment buffer slot 2.
  scope->setFragmentBuffer(pointsBuffer_, 2);
  scope->drawFullscreenTriangle();
}

void MorphEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !photos_ || !sheet_ || !field_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(sheet_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  // The field is bound as vertex texture 0 so the sheet's vertex stage can read it; the current
  // and incoming pictures go to fragment slots 0 and 1.
  scope.setVertexTexture(field_->readView(), 0);
  const SlideshowFrame frame = photos_->frame();
  scope.setTexture(frame.current ? frame.current->readView() : blankTexel_->readView(), 0);
  scope.setTexture(frame.incoming ? frame.incoming->readView() : blankTexel_->readView(), 1);
  // No vertex buffer is bound: six vertices, two triangles, per cell of the sheet.
  scope.drawTriangles(cells_[0] * cells_[1] * 6, 0);
}

// Returns a new effect that has not been created; create must run before use.
std::unique_ptr<EffectModule> makeMorph() { return std::make_unique<MorphEffect>(); }

}  // namespace lum
