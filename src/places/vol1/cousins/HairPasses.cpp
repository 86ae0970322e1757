// The cousins' frame passes: the film and its light, the lamp's shadow atlas, the room with every head's scalp
// and hair, the moment-ago picture when asked for, and the picture put on screen.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "places/vol1/cousins/HairEffect.h"
#include "places/vol1/cousins/HairSlots.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The scalp is drawn from a vertex count alone, with no buffer of its own.
constexpr std::uint32_t kScalpVertices = 6912;

// Compares only width and height.
bool sameSize(const RenderTarget& a, const RenderTarget& b) {
  return a.description().width == b.description().width && a.description().height == b.description().height;
}

float headIndexOf(const HairHeadDraw& record) {
  // Rounding, rather than truncating, keeps float error from giving the previous head: firstPoint
  // 2N over N gives 2.
  return std::nearbyint(record.firstPoint / static_cast<float>(HairSettings::kGuidePointsPerHead));
}

// The slots every draw of one head shares.
void writeHeadSlots(FrameUniforms& block, const HairHeadDraw& record) {
  hairslots::put(block, hairslots::kSolverA, record.beatNod);
  hairslots::put(block, hairslots::kFirstPoint, record.firstPoint);
  hairslots::put(block, hairslots::kSolverB, record.beatSway);
  hairslots::put(block, hairslots::kYaw, record.yaw);
  hairslots::put(block, hairslots::kEye, record.eyeInHead);
}

}  // namespace

void HairEffect::encode(const FrameEncoder& encoder) {
  if (!ready_ || !encoder.passes) return;
  FramePasses& passes = *encoder.passes;
  // The movie is projected first because the film light and the room read movieTarget_; while
  // paused, that target keeps its last picture.
  if (film_->movie() && movieTarget_ && !hearing_.paused) {
    film_->movie()->projectThroughDoor(hearing_, passes, *movieTarget_);
  }
  drawFilmLight(passes);
  drawLamp(passes);
  makeMultisampled();
  drawRoomPass(passes);
  // Cleared every frame, so drawToScreen reads pastTarget_ only when drawPast succeeded this
  // frame; keep retains whichever picture will be shown.
  pastShown_ = false;
  drawPast(passes);
  if (pastShown_) {
    passes.keep(pastTarget_);
  } else if (sceneTarget_) {
    passes.keep(sceneTarget_);
  }
}

void HairEffect::drawFilmLight(FramePasses& passes) {
  if (!filmLightTarget_ || !filmLightPipeline_ || !movieTarget_) return;
  PassDescription description;
  description.label = "the Cousins' film, its light";
  description.colorAttachments = {{filmLightTarget_.get(), LoadAction::DontCare}};
  description.reads = {movieTarget_.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  FrameUniforms block = uniforms_;
  // The factor slot carries the film's fade here.
  hairslots::put(block, hairslots::kFactor, film_->fade());
  scope->setPipeline(filmLightPipeline_);
  scope->setUniforms(&block, sizeof block);
  scope->setTexture(movieTarget_->readView(), 0);
  scope->drawFullscreenTriangle();
}

void HairEffect::drawLamp(FramePasses& passes) {
  // Once an atlas exists, it is redrawn only every lampEvery frames, with 0 taken as 1. With
  // lampEvery 3 it is redrawn when c is 2, 5, 8 and so on. While it is not ready, every frame
  // tries again.
  if (lampReady_ == 1) {
    const std::uint32_t c = lampFrame_++;
    if ((c + 1) % std::max(settings_.lampEvery, 1u) != 0) return;
  }
  if (!lampDepth_ || !lampLayers_ || !lampDepthPipeline_ || !lampLayersPipeline_ || !guideBuffer_ ||
      heads_.empty() || solvers_.size() > HairSettings::kShadowedHeads) {
    return;
  }
  {
    // The first pass records only the nearest depth; its colour is not stored. Its scope ends at
    // the brace, before the layers pass is asked for.
    PassDescription nearest;
    nearest.label = "the Cousins' lamp, the nearest hair";
    nearest.colorAttachments = {{lampLayers_.get(), LoadAction::DontCare, StoreAction::DontCare}};
    nearest.depth = {lampDepth_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
    std::unique_ptr<PassScope> scope = passes.renderPass(nearest);
    if (!scope) {
      // A pass that fails to open marks the atlas not ready, so the strands stop reading it.
      lampReady_ = 0;
      return;
    }
    scope->setDepthState(depthTestWrite_);
    scope->setCullMode(EncodeScope::CullMode::None);
    drawLampStrands(*scope, lampDepthPipeline_);
  }
  PassDescription layers;
  layers.label = "the Cousins' lamp, the layers";
  layers.colorAttachments = {{lampLayers_.get(), LoadAction::Clear, StoreAction::Store}};
  layers.reads = {lampDepth_.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(layers);
  // The atlas counts as ready only once the layers pass opens.
  lampReady_ = scope ? 1 : 0;
  if (!scope) return;
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setTexture(lampDepth_->readView(), 0);
  drawLampStrands(*scope, lampLayersPipeline_);
}

void HairEffect::drawStrands(EncodeScope& scope, std::uint32_t asked) {
  if (!segmentIndices_ || asked == 0) return;
  // Six indices, two triangles, are drawn for each segment, capped at what the index list holds;
  // the shortfall is logged once.
  const auto held = static_cast<std::uint32_t>(segmentIndexCount_);
  std::uint32_t segments = asked;
  if (held < asked) {
    segments = held;
    if (!boundSaid_) {
      boundSaid_ = true;
      logErr("hair: %u segments asked of an index list of %u; drawing %u\n", asked, held, held);
    }
  }
  if (segments > 0) scope.drawIndexedTriangles(segmentIndices_, 6 * segments);
}

void HairEffect::drawLampStrands(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline) {
  // Fewer hairs for the lamp are drawn as much wider, so that they shade the heads as much.
  const std::uint32_t hairs = settings_.lampHairs;
  // With 4 lamp hairs and a stride of 2, widen is 1, so the width is 0.05 times max(1, perGuide).
  const float widen = 2.0f / static_cast<float>(hairs) * static_cast<float>(settings_.lampStride);
  for (const HairHeadDraw& record : heads_) {
    FrameUniforms block = uniforms_;
    writeHeadSlots(block, record);
    hairslots::put(block, hairslots::kPerGuide, static_cast<float>(hairs));
    hairslots::put(block, hairslots::kHeadIndex, headIndexOf(record));
    hairslots::put(block, hairslots::kLampWidth, 0.05f * widen * std::max(1.0f, record.perGuide));
    hairslots::put(block, hairslots::kFirstDraw, 0.0f);
    hairslots::put(block, hairslots::kFactor, record.widthScale);
    hairslots::put(block, hairslots::kPiecesAHair, static_cast<float>(settings_.lampPieces));
    hairslots::put(block, hairslots::kGuideStride, static_cast<float>(settings_.lampStride));
    scope.setPipeline(pipeline);
    scope.setUniforms(&block, sizeof block);
    scope.setVertexBuffer(guideBuffer_, 1);
    drawStrands(scope, settings_.lampSegments());
  }
}

void HairEffect::drawHeads(EncodeScope& scope) {
  // Setting LUM_HAIR_NODRAW turns off the strands only; the scalps are still drawn.
  const bool strandsOn = std::getenv("LUM_HAIR_NODRAW") == nullptr && guideBuffer_ && hairPipeline_ &&
                         strandVertexCount_ != 0;
  if (!drawPathSaid_) {
    drawPathSaid_ = true;
    if (verbose()) {
      logOut("HAIRDRAWPATH heads %zu strands %s base %.0f segments %u\n", heads_.size(), strandsOn ? "yes" : "NO",
             heads_.empty() ? -1.0 : static_cast<double>(heads_[0].firstPoint),
             heads_.empty() ? 0u : heads_[0].segments);
    }
  }
  for (const HairHeadDraw& record : heads_) {
    FrameUniforms block = uniforms_;
    writeHeadSlots(block, record);
    hairslots::put(block, hairslots::kSecondColour, record.deepColour);
    hairslots::put(block, hairslots::kSecondColour + 12, record.lightColour);
    hairslots::put(block, hairslots::kFactor, record.widthScale);
    // The scalp writes depth before the strands, so strands behind it are hidden.
    if (scalpPipeline_) {
      hairslots::put(block, hairslots::kMatrix, record.scalpMatrix);
      scope.setPipeline(scalpPipeline_);
      scope.setDepthState(depthTestWrite_);
      scope.setCullMode(EncodeScope::CullMode::None);
      scope.setUniforms(&block, sizeof block);
      scope.drawTriangles(kScalpVertices, 0);
    }
    hairslots::put(block, hairslots::kMatrix, record.strandsMatrix);
    if (!strandsOn) continue;
    scope.setPipeline(hairPipeline_);
    // Setting LUM_HAIR_NODEPTHWRITE makes the strands test depth without writing it.
    scope.setDepthState(std::getenv("LUM_HAIR_NODEPTHWRITE") ? depthTestOnly_ : depthTestWrite_);
    scope.setCullMode(EncodeScope::CullMode::None);
    scope.setVertexBuffer(guideBuffer_, 1);
    scope.setFragmentBuffer(guideBuffer_, 1);
    if (filmLightTarget_) scope.setTexture(filmLightTarget_->readView(), 0);
    hairslots::put(block, hairslots::kLampReady, lampReady_ ? 1.0f : 0.0f);
    hairslots::put(block, hairslots::kHeadIndex, headIndexOf(record));
    // The strands read the atlas only while slot 168 says it is ready, but the graphics refuse a draw whose
    // pictures are not all bound, so the atlas is bound whenever it exists.
    if (lampLayers_ && lampDepth_) {
      scope.setTexture(lampLayers_->readView(), 1);
      scope.setTexture(lampDepth_->readView(), 2);
    }
    // Each head gets two strand draws. The first uses a copy marked first draw, with the body
    // thickness and stride, one hair per guide and half the width. The second reuses `block` with
    // the hair stride, record.perGuide and record.segments.
    FrameUniforms first = block;
    hairslots::put(first, hairslots::kFirstDraw, 0.5f);
    hairslots::put(first, hairslots::kThickness, settings_.bodyThickness);
    hairslots::put(first, hairslots::kGuideStride, static_cast<float>(settings_.bodyStride));
    hairslots::put(first, hairslots::kPerGuide, 1.0f);
    hairslots::put(first, hairslots::kFactor, 0.5f * record.widthScale);
    scope.setUniforms(&first, sizeof first);
    drawStrands(scope, settings_.bodySegments());
    hairslots::put(block, hairslots::kFirstDraw, 0.0f);
    hairslots::put(block, hairslots::kThickness, static_cast<float>(settings_.hairStride));
    hairslots::put(block, hairslots::kGuideStride, static_cast<float>(settings_.hairStride));
    hairslots::put(block, hairslots::kPerGuide, record.perGuide);
    scope.setUniforms(&block, sizeof block);
    drawStrands(scope, record.segments);
  }
  std::uint32_t total = 0;
  for (const HairHeadDraw& record : heads_) {
    // For example, heads with perGuide 2.3 and 0.5 give 3 * 1440 + 1 * 1440 = 5760; this is logged
    // only when it changes.
    total += std::max(1u, static_cast<std::uint32_t>(std::ceil(record.perGuide))) * 1440u;
  }
  if (!heads_.empty() && total != lastTotal_) {
    lastTotal_ = total;
    if (verbose()) {
      logOut("HAIRDRAW heads %zu nearest perGuide %.1f total strands %u\n", heads_.size(),
             static_cast<double>(heads_[0].perGuide), total);
    }
  }
}

void HairEffect::makeMultisampled() {
  const std::uint32_t m = settings_.samples;
  // Needs at least 2 samples and a scene target, and is never tried again after falling back.
  if (m < 2 || singleSampled_ || !sceneTarget_) return;
  // Both attachments are dropped and remade when the scene picture changes size.
  if (msaaColour_ && !sameSize(*msaaColour_, *sceneTarget_)) {
    msaaColour_.reset();
    msaaDepth_.reset();
  }
  if (msaaColour_) return;
  const std::uint32_t w = sceneTarget_->description().width;
  const std::uint32_t h = sceneTarget_->description().height;
  TextureDescription colour = sceneTarget_->description();
  colour.samples = m;
  // The colour is tile-only and unreadable; the room pass resolves it into sceneTarget_.
  colour.read = 0;
  colour.tileOnly = 1;
  msaaColour_ = device_->createRenderTarget(colour);
  TextureDescription depth = describePicture(w, h, PixelFormat::Depth32Float);
  depth.samples = m;
  depth.tileOnly = 1;
  msaaDepth_ = device_->createRenderTarget(depth);
  if (msaaColour_ && msaaDepth_) {
    if (verbose()) {
      logOut("%s: %ux multisampled, memoryless, at %llux%llu\n", kTag, m, static_cast<unsigned long long>(w),
             static_cast<unsigned long long>(h));
    }
    return;
  }
  logErr("%s: this machine would not give the multisampled attachments, so the scene is drawn without them.\n",
         kTag);
  // The room's pipelines were made for the attachments' samples; without them they are made again for the
  // scene's own picture, once, so the room is drawn rather than left out.
  msaaColour_.reset();
  msaaDepth_.reset();
  // Marks the fallback so later frames never retry it.
  singleSampled_ = true;
  makeRoomPipelines(1);
}

void HairEffect::drawRoomPass(FramePasses& passes) {
  if (!sceneTarget_ || !sceneDepth_) return;
  // When multisampled, the room draws into the sample attachments and resolves into sceneTarget_,
  // without storing depth. Otherwise it draws into sceneTarget_ directly.
  const bool multisampled = msaaColour_ && msaaDepth_;
  PassDescription room;
  room.label = "the Cousins' room";
  if (multisampled) {
    room.colorAttachments = {
        {msaaColour_.get(), LoadAction::DontCare, StoreAction::DontCare, {}, sceneTarget_.get()}};
    room.depth = {msaaDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  } else {
    room.colorAttachments = {{sceneTarget_.get(), LoadAction::DontCare, StoreAction::Store}};
    room.depth = {sceneDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  }
  // Lists each texture the room samples, leaving out any that does not exist.
  for (const auto* read : {filmLightTarget_.get(), lampLayers_.get(), lampDepth_.get(), movieTarget_.get()}) {
    if (read) room.reads.push_back(read);
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(room);
  if (!scope) return;
  // The background triangle is drawn without depth and before the heads, so they land over it.
  if (backgroundPipeline_) {
    scope->setPipeline(backgroundPipeline_);
    scope->setDepthState(depthNone_);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setUniforms(&uniforms_, sizeof uniforms_);
    scope->drawTriangles(3, 0);
  }
  drawHeads(*scope);
  drawRoom(*scope);
}

void HairEffect::drawPast(FramePasses& passes) {
  if (!pastPipeline_ || !sceneTarget_ || !blurListReady_) return;
  // A target of the right size is loaded and blended with pastPipeline_. A new one has no past
  // yet, so composePipeline_ fills it.
  const bool fits = pastTarget_ && sameSize(*pastTarget_, *sceneTarget_);
  if (!fits) {
    const auto& scene = sceneTarget_->description();
    TextureDescription description = describePicture(scene.width, scene.height, PixelFormat::RGBA16Float);
    description.read = 1;
    pastTarget_ = device_->createRenderTarget(description);
    // Returning here leaves pastShown_ false, so encode keeps sceneTarget_ instead.
    if (!pastTarget_) return;
  }
  PassDescription past;
  past.label = "the Cousins' moment ago";
  past.colorAttachments = {{pastTarget_.get(), fits ? LoadAction::Load : LoadAction::DontCare}};
  past.reads = {sceneTarget_.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(past);
  if (!scope) return;
  scope->setPipeline(fits ? pastPipeline_ : composePipeline_);
  scope->setUniforms(&uniforms_, sizeof uniforms_);
  scope->setTexture(sceneTarget_->readView(), 0);
  scope->setFragmentBuffer(blurList_, 1);
  scope->drawFullscreenTriangle();
  pastShown_ = true;
}

void HairEffect::drawToScreen(const ScreenDraw& screen) {
  if (!ready_ || !sceneTarget_ || !screen.scope) return;
  EncodeScope& scope = *screen.scope;
  // When the blur list is ready but no past was drawn this frame, the scene is composed straight
  // to the screen. Otherwise the plain pipeline shows the past, or the scene.
  const bool compose = blurListReady_ && !pastShown_;
  scope.setPipeline(compose ? composePipeline_ : plainPipeline_);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setTexture(pastShown_ ? pastTarget_->readView() : sceneTarget_->readView(), 0);
  if (compose) scope.setFragmentBuffer(blurList_, 1);
  scope.drawFullscreenTriangle();
}

}  // namespace lum
