/*
 * Runs the Sun place each frame. hear steps the SunScene with the music, writes its uniforms,
 * picks a drawing scale from the measured GPU time, meshes the visitor and uploads the feature
 * block. encode draws the star into the top-left scaledWidth_ × scaledHeight_ corner of a
 * full-size offscreen target with a depth buffer. drawToScreen composes that corner onto the
 * screen and then draws the visitor's triangles over it with depth testing. hear must come first
 * each frame: it clears ready_ and the watcher list, and sets ready_ only once every resource it
 * needs exists.
 */
#include "places/vol1/SunEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "render/OffscreenSurface.h"

namespace lum {
namespace {

// The letters SUN and a zero byte, mixed into the scene's seed.
constexpr std::uint32_t kSeedTag = 0x53554E00;
// The smallest linear scale: the machine tier never shades fewer than 18% of the picture's pixels.
constexpr double kLeastScale = 0.4242640687119285;
// No display rate reaches the places, so the frame budget is a 60 Hz display's.
constexpr double kFrameBudget = 1.0 / 60;
// Number of frames between progress reports.
constexpr int kReportFrames = 300;

// Frames until the next report, shared by every Sun opened in the process.
int reportCountdown = 0;

// Writes a float at a raw byte offset of the uniform block through memcpy, so the offset does not
// have to match a named field.
void put(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &word, sizeof word);
}

// Reads a float back from a byte offset, for the report.
float word(const FrameUniforms& block, std::size_t offset) {
  float value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof value);
  return value;
}

}  // namespace

// Example: "0.3" lies below √0.18 ≈ 0.424, so it is logged as ignored and 0 is returned. Text that
// decimalIn cannot read is treated the same way.
double sunFixedScale(const char* text) {
  if (!text || !*text) return 0;
  const std::optional<double> value = decimalIn(text);
  if (value && *value >= kLeastScale && *value <= 1) return *value;
  logErr("%s: LUM_SUN_SCALE=%s is ignored; it must lie between %.2f and 1.\n", SunEffect::kTag, text, kLeastScale);
  return 0;
}

// strtol stops at the first non-digit, so "42abc" gives 42 and text with no digits gives 0.
// Setting the low bit keeps the seed odd and never zero.
std::uint32_t sunSeedFromText(const char* text) {
  const auto n = static_cast<std::uint32_t>(std::strtol(text, nullptr, 10));
  return (n * 0x9E3779B1u) | 1u;
}

// Example: scale 0.5 and full 1921 give round(960.5) = 961.
std::uint32_t sunScaledSide(double scale, std::uint32_t full) {
  const double side = std::round(scale * full);
  if (side > full) return full;
  return side < 1 ? 1 : static_cast<std::uint32_t>(side);
}

SunEffect::~SunEffect() {
  watchers_ = {};
  depthState_.reset();
  depth_.reset();
  compose_.reset();
  sceneTarget_.reset();
  visitorVertices_.clear();
  visitorBuffer_.reset();
  visitor_.reset();
  features_.reset();
  sun_.reset();
}

// Only the star and compose pipelines and the depth state are required. The feature and visitor
// buffers and the visitor pipeline are created unchecked; later steps skip whichever of them is
// null.
bool SunEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: SUN needs a render device.\n", kTag);
    return false;
  }
  const auto pipeline = [this](const char* vertex, const char* fragment) {
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, false, false, false, 1);
  };
  sun_ = pipeline("fullscreenVertex", "sunFragment");
  compose_ = pipeline("fullscreenVertex", "sunComposeFragment");
  if (!sun_ || !compose_) {
    logErr("%s: one of SUN's two pipelines could not be built, and between them they paint the whole picture, so "
           "this effect cannot run.\nA message just above gives the driver's own reason.  Any other effect will "
           "still start.\n",
           kTag);
    return false;
  }
  depthState_ = device_->createDepthState(false, false);
  if (!depthState_) {
    logErr("%s: SUN's depth state could not be built, so this effect cannot run.  Any other effect will still "
           "start.\n",
           kTag);
    return false;
  }
  fixedScale_ = sunFixedScale(std::getenv("LUM_SUN_SCALE"));
  features_ = device_->createDynamicBuffer(SunScene::kFeatureBytes);
  const char* seedText = std::getenv("LUM_SUN_SEED");
  // Without LUM_SUN_SEED the seed comes from the launch seed mixed with kSeedTag.
  scene_.start(seedText ? sunSeedFromText(seedText) : seedFor(context.launch, kSeedTag));
  visitor_ = pipeline("sunTeapotVertex", "sunTeapotFragment");
  visitorBuffer_ = device_->createDynamicBuffer(kVisitorBytes);
  visitorVertices_.assign(SunScene::kVisitorVertices, SunVertex{});
  if (const char* teapot = std::getenv("LUM_SUN_TEAPOT")) {
    // LUM_SUN_TEAPOT sets the seconds until the first visitor. Negative values become 0, and so
    // does text atof cannot read.
    scene_.setVisitorCountdown(std::max(std::atof(teapot), 0.0));
  }
  tier_ = MachineTier(MachineTier::standard);
  return true;
}

// The depth target is reused while its size matches. After a failure depth_ is null, so the next
// frame tries again.
bool SunEffect::ensureDepth(std::uint32_t width, std::uint32_t height) {
  if (depth_ && depth_->description().width == width && depth_->description().height == height) return true;
  depth_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::Depth32Float));
  if (depth_) return true;
  logErr("%s: could not allocate the %ux%u depth buffer the Sun's scene pass carries, so this frame is being "
         "skipped.\nThe next frame tries again.  This is the machine being short of graphics memory.\n",
         kTag, width, height);
  return false;
}

// Per-frame flags are cleared first, so any early return leaves ready_ false and encode and
// drawToScreen draw nothing. writeUniforms fills uniforms_ before followScale and packFeatures, so
// their words at fixed offsets are written over the scene's.
void SunEffect::hear(const Hearing& hearing) {
  watcherCount_ = 0;
  visitorDrawn_ = false;
  ready_ = false;
  if (!device_ || !hearing.uniforms || !hearing.heard) return;
  uniforms_ = *hearing.uniforms;
  // The target is full size. Only its top-left corner is drawn into, at the scaled size.
  sceneTarget_ = Surface::ensure(*device_, sceneTarget_, hearing.width, hearing.height, 2, "the Sun");
  if (!sceneTarget_ || !ensureDepth(hearing.width, hearing.height)) return;

  const Heard& heard = *hearing.heard;
  const SunHeard music{uniforms_.low, uniforms_.mid, uniforms_.high, heard.kick, heard.kickStrength, heard.onset,
                       heard.onsetStrength};
  scene_.step(music, hearing.dt);
  scene_.writeUniforms(uniforms_);
  followScale(hearing);
  prepareVisitor();
  packFeatures();
  ready_ = true;
  report(hearing);
}

// The tier steps only when a GPU time was measured. Its scale is an area fraction clamped to
// 0.18–1, and the square root turns it into a side fraction. Example: 0.25 gives 0.5, so 1920 ×
// 1080 draws 960 × 540. Words 2160 and 2164 carry each side's drawn fraction, or 1 when that side
// is zero.
void SunEffect::followScale(const Hearing& hearing) {
  if (hearing.gpuSeconds > 0) tier_.step(hearing.gpuSeconds, kFrameBudget);
  const double scale = fixedScale_ > 0 ? fixedScale_ : std::sqrt(std::clamp(tier_.scale(), 0.18, 1.0));
  scaledWidth_ = sunScaledSide(scale, hearing.width);
  scaledHeight_ = sunScaledSide(scale, hearing.height);
  put(uniforms_, 2160, hearing.width ? static_cast<double>(scaledWidth_) / hearing.width : 1.0);
  put(uniforms_, 2164, hearing.height ? static_cast<double>(scaledHeight_) / hearing.height : 1.0);
}

// The buffer joins the watchers only when it was filled this frame. watchers_ has two slots, one
// for it and one for the features.
void SunEffect::prepareVisitor() {
  visitorCount_ = 0;
  if (!scene_.visitor().inFlight || !visitorBuffer_) return;
  const std::uint32_t count = scene_.visitorMesh(visitorVertices_);
  if (count == 0 || !visitorBuffer_->update(visitorVertices_.data(), count * sizeof(SunVertex))) return;
  visitorDrawn_ = true;
  visitorCount_ = count;
  watchers_[watcherCount_++] = visitorBuffer_;
}

// The record count word is zeroed first, so it stays 0 unless the upload succeeds.
void SunEffect::packFeatures() {
  std::array<std::uint8_t, SunScene::kFeatureBytes> block;
  const std::uint32_t count = scene_.packFeatures(block);
  put(uniforms_, 2156, 0);
  if (!features_ || !features_->update(block.data(), block.size())) return;
  put(uniforms_, 2156, count);
  watchers_[watcherCount_++] = features_;
}

// The countdown is shared by every Sun in the process and starts at 0, so the first frame reports.
// Each report resets it to 300, and it then decrements on 299 frames, so a report comes every
// 300th frame. The logging itself happens only when verbose is on.
void SunEffect::report(const Hearing& hearing) const {
  if (reportCountdown >= 2) {
    --reportCountdown;
    return;
  }
  reportCountdown = kReportFrames;
  if (!verbose()) return;
  const SunVisitor& visitor = scene_.visitor();
  logOut("  sun visitor: %s at (%.2f, %.2f, %.2f), next in %.0f s, %u vertices\n",
         visitor.inFlight ? "IN FLIGHT" : "away", visitor.position[0], visitor.position[1], visitor.position[2],
         visitor.countdown, visitorCount_);
  const double scale = hearing.width ? static_cast<double>(scaledWidth_) / hearing.width : 1.0;
  logOut("  sun: bands %.4f %.4f %.4f  bass %.2f ring %.2f treble %.2f activity %.2f  spots %d flares %d "
         "prominences %d  scale %.2f (%ux%u)  gpu %.2f ms\n",
         word(uniforms_, 36), word(uniforms_, 40), word(uniforms_, 44), scene_.bass(), scene_.ring(),
         scene_.treble(), scene_.activity(), scene_.spotsAlive(), scene_.flaresAlive(), scene_.archesAlive(), scale,
         scaledWidth_, scaledHeight_, hearing.gpuSeconds * 1000);
  logOut("  sun arches: %d strong onsets, %d launched (%d dismissing an older arch to make room), %d in view\n",
         static_cast<int>(scene_.strongOnsets()), static_cast<int>(scene_.archesLaunched()),
         static_cast<int>(scene_.archesDismissed()), scene_.archesInView());
}

// Only the buffers filled during this frame's hear are listed.
std::span<const std::shared_ptr<DynamicBuffer>> SunEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

// The viewport limits drawing to the scaled corner. Depth is cleared to 1 and discarded when the
// pass ends, so it serves only this pass. The feature buffer is bound to fragment slot 2.
void SunEffect::encode(const FrameEncoder& encoder) {
  if (!ready_ || !sun_ || !sceneTarget_ || !depth_ || !depthState_ || !encoder.passes) return;
  if (scaledWidth_ < 1 || scaledHeight_ < 1) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples the corner, so the frame keeps the target until it has completed.
  passes.keep(sceneTarget_);
  PassDescription& description = cornerPass_;
  description.label = "the Sun's corner";
  ColorAttachment colour;
  colour.target = sceneTarget_.get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  description.colorAttachments.assign(1, colour);
  description.depth.target = depth_.get();
  description.depth.load = LoadAction::Clear;
  description.depth.store = StoreAction::DontCare;
  description.depth.clearDepth = 1.0;
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setViewport(0, 0, scaledWidth_, scaledHeight_);
  scope->setPipeline(sun_);
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  if (features_) scope->setFragmentBuffer(features_, 2);
  scope->drawFullscreenTriangle();
}

// Composes the corner first, then draws the visitor over it with depth testing. Without
// screen.depthOn only the star is drawn. The visitor buffer holds expanded triangles, so
// visitorCount_ vertices are drawn without indices.
void SunEffect::drawToScreen(const ScreenDraw& screen) {
  if (!ready_ || !sceneTarget_ || !compose_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(compose_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setTexture(sceneTarget_->readView(), 0);
  scope.drawFullscreenTriangle();
  if (!visitorDrawn_ || !visitor_ || visitorCount_ == 0 || !screen.depthOn) return;
  scope.setPipeline(visitor_);
  scope.setDepthState(screen.depthOn);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setVertexBuffer(visitorBuffer_, 1);
  scope.drawTriangles(visitorCount_, 0);
}

std::unique_ptr<EffectModule> makeSun() { return std::make_unique<SunEffect>(); }

}  // namespace lum
