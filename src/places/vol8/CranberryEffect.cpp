/*
 * Builds the bog's two full-screen pipelines and its ripple-kernel texture, and makes the world
 * from a seed. For each frame, hear steps the world and repacks the uniform block, and encode
 * sizes the ring map to the picture. Encode also writes the map's layout into the block and
 * renders the rings into the map from the ripple texture. drawToScreen then draws the scene from
 * that same block, sampling the map, so nothing is drawn until encode has made a ring map.
 * statistics reads counters and extremes kept by the world, the raker and the animals.
 */
#include "places/vol8/CranberryEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/RippleTable.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Passed with the launch to seedFor when create makes the world.
constexpr std::uint32_t kSeedTag = 50343;
// The slopes below the horizon the ring map spans: from about 157 m out to about a metre in front of the eye.
constexpr float kMapNear = 0.0050821393f;
constexpr float kMapFar = 0.6691585f;

namespace at = cranberry_block;

// Each side is floored at 1, so a 0×0 picture is written as 1×1 rather than as zeros.
void writeSize(CranberryUniforms& block, std::uint32_t width, std::uint32_t height) {
  block[at::kWidth] = static_cast<float>(std::max(width, 1u));
  block[at::kHeight] = static_cast<float>(std::max(height, 1u));
}

}  // namespace

// Drops this effect's own hold on the world and the GPU objects before any member is destroyed:
// the world first, then the map and texture, then both pipelines.
CranberryEffect::~CranberryEffect() {
  world_.reset();
  ringMap_.reset();
  rippleTexture_.reset();
  ringMapPipeline_.reset();
  scenePipeline_.reset();
}

// Returns false, with a logged reason, when the device, either pipeline or the ripple texture is
// missing. The world is made only after all of them succeed, so hear and statistics stay no-ops
// after a failed create.
bool CranberryEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Both pipelines share the full-screen vertex function and the RGBA16Float target; only the
  // fragment function differs.
  const auto make = [&](const char* fragment) {
    return device_->createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false,
                                   1);
  };
  scenePipeline_ = make("cranberrySceneFragment");
  if (!scenePipeline_) {
    logErr("%s: its pipeline (%s) could not be built.\n", kTag, "cranberrySceneFragment");
    return false;
  }
  ringMapPipeline_ = make("cranberryRingMapFragment");
  if (!ringMapPipeline_) {
    logErr("%s: its rings' pipeline (%s) could not be built.\n", kTag, "cranberryRingMapFragment");
    return false;
  }
  const RippleKernelTable table = rippleTable();
  // The table is uploaded only when it is non-empty and holds exactly four halves (RGBA) per
  // texel; a 64×16 table needs 4096. Its rows are width × 8 bytes apart, four 16-bit halves per
  // texel. Any other table leaves rippleTexture_ null, and create fails just below.
  if (table.width != 0 && table.height != 0 && table.halves.size() == std::size_t{table.width} * table.height * 4) {
    rippleTexture_ = device_->createTexture(describePicture(table.width, table.height, PixelFormat::RGBA16Float),
                                            table.halves.data(), std::size_t{table.width} * 8);
  }
  if (!rippleTexture_) {
    logErr("%s: the ripple kernel could not be made.\n", kTag);
    return false;
  }
  // The block is packed once here, so uniforms_ holds the world's values before the first hear.
  world_ = std::make_unique<CranberryWorld>(seedFor(context.launch, kSeedTag));
  packCranberry(uniforms_, *world_);
  return true;
}

// One hearing is one world step. The size is written after packing, so it is the last write to
// those two slots.
void CranberryEffect::hear(const Hearing& hearing) {
  if (!world_) return;
  world_->step(CranberryHeard::compose(hearing));
  packCranberry(uniforms_, *world_);
  writeSize(uniforms_, hearing.width, hearing.height);
}

// The columns come to t / (2a / w) = w × 1.02 / (2 × 0.9417823), so viewHalf cancels apart from
// its 0.001 floor: a 1920-wide picture gives 1040 columns. The rows are spaced evenly in
// atan(slope / g) between kMapNear and kMapFar, f / g apart. For a height of 1080, g ≈ 0.1306 and
// f ≈ 0.000356, which gives about 492 rows, rounded up.
PixelSize CranberryEffect::ringMapSize(PixelSize picture, float viewHalf) {
  const auto w = static_cast<float>(std::max(picture.width, 1u));
  const auto h = static_cast<float>(std::max(picture.height, 1u));
  const float a = std::max(viewHalf, 0.001f);
  const float t = a * 1.02f / 0.9417823f;
  const float f = (0.768f / h) * 0.5f;
  const float g = std::sqrt((0.768f / h) * 48.0f * 0.5f);
  const float span = std::atan(kMapFar / g) - std::atan(kMapNear / g);
  return {static_cast<std::uint32_t>(std::ceil(t / (2.0f * a / w))),
          static_cast<std::uint32_t>(std::ceil(span * g / f))};
}

void CranberryEffect::encode(const FrameEncoder& encoder) {
  if (!ringMapPipeline_ || !rippleTexture_ || !device_) return;
  const PixelSize picture{std::max(encoder.size.width, 1u), std::max(encoder.size.height, 1u)};
  // The same floor as in ringMapSize, so the map's size and the reach written below agree.
  const float a = std::max(uniforms_[at::kViewHalf], 0.001f);
  const PixelSize map = ringMapSize(picture, a);
  // The map is rebuilt only when its size changes. If the rebuild fails, the old map has already
  // been reset, so drawToScreen also skips until a later encode succeeds.
  if (!ringMap_ || ringMap_->description().width != map.width || ringMap_->description().height != map.height) {
    ringMap_.reset();
    TextureDescription description = describePicture(map.width, map.height, PixelFormat::RGBA16Float);
    description.read = 1;
    ringMap_ = device_->createRenderTarget(description);
    if (!ringMap_) {
      logErr("%s: the %ux%u map of its rings could not be made, so this frame is not drawn.  The computer is short "
             "of graphics memory; the next frame tries again, and quitting other apps frees some.\n",
             kTag, map.width, map.height);
      return;
    }
  }
  const auto h = static_cast<float>(picture.height);
  // These are written every frame, even when there are no passes. kMapReach is ringMapSize's t,
  // kMapScale is its g = sqrt(18.432 / h), and kMapStep is its f = 0.384 / h; for h = 1080 these
  // are about 0.1306 and 0.000356.
  uniforms_[at::kMapSize] = static_cast<float>(map.width);
  uniforms_[at::kMapSize + 1] = static_cast<float>(map.height);
  uniforms_[at::kMapReach] = a * 1.02f / 0.9417823f;
  uniforms_[at::kMapNear] = kMapNear;
  uniforms_[at::kMapScale] = std::sqrt(18.432f / h);
  uniforms_[at::kMapStep] = 0.384f / h;
  if (!encoder.passes) return;
  encoder.passes->keep(ringMap_);
  // The description is filled once, and only its target is set each frame, because the map may
  // have been rebuilt. DontCare suits a full-screen triangle, which covers every texel.
  if (ringPass_.colorAttachments.empty()) {
    ringPass_.label = "the Cranberry Harvest's rings";
    ringPass_.colorAttachments.resize(1);
    ringPass_.colorAttachments[0].load = LoadAction::DontCare;
    ringPass_.colorAttachments[0].store = StoreAction::Store;
  }
  ringPass_.colorAttachments[0].target = ringMap_.get();
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(ringPass_);
  if (!scope) return;
  scope->setPipeline(ringMapPipeline_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setTexture(rippleTexture_->readView(), 0);
  scope->setUniforms(uniforms_.data(), sizeof uniforms_);
  scope->drawFullscreenTriangle();
}

// The screen draw's own size replaces the one hear wrote. The map values from the last encode go
// up in the same block.
void CranberryEffect::drawToScreen(const ScreenDraw& screen) {
  if (!scenePipeline_ || !ringMap_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  writeSize(uniforms_, screen.size.width, screen.size.height);
  scope.setPipeline(scenePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setTexture(ringMap_->readView(), 0);
  scope.setUniforms(uniforms_.data(), sizeof uniforms_);
  scope.drawFullscreenTriangle();
}

void CranberryEffect::statistics(std::vector<StatLine>& lines) {
  if (!world_) return;
  const CranberryWorld& w = *world_;
  const CranberryRaker& raker = w.raker;
  const CranberryWildlife& wildlife = w.wildlife;
  addCountStat(lines, "rings sent", w.ringsSent);
  addCountStat(lines, "crescents gathered", w.crescents);
  addCountStat(lines, "rake strokes", raker.strokes);
  addCountStat(lines, "walks", raker.walks);
  addCountStat(lines, "rake raised", raker.raised);
  // Raises 1, 3, 5 and so on are the shaken ones, because beginRaise tests the count before adding
  // to it: raised = 3 gives (3 + 1) / 2 = 2.
  addCountStat(lines, "rake shaken", (raker.raised + 1) / 2);
  addCountStat(lines, "heron steps", wildlife.heron.steps);
  addCountStat(lines, "heron strikes", wildlife.heron.strikes);
  addCountStat(lines, "goose pecks", wildlife.goosePecks);
  addCountStat(lines, "sparrow hops", wildlife.sparrowHops);
  addCountStat(lines, "flocks", wildlife.flock.flocks);
  addRealStat(lines, "swell", w.swell);
  addRealStat(lines, "mist lift m", w.mistLift);
  addRealStat(lines, "drift fastest m/s", w.driftFastest);
  addRealStat(lines, "far drift fastest m/s", w.farDriftFastest);
  addRealStat(lines, "far drift fastest rad/s", w.farDriftFastestAngular);
  addRealStat(lines, "boom fastest m/s", w.boomFastest);
  addRealStat(lines, "spread fastest m/s", w.spreadFastest);
}

std::unique_ptr<EffectModule> makeCranberry() { return std::make_unique<CranberryEffect>(); }

}  // namespace lum
