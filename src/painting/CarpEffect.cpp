/*
 * Runs the carp print as an effect. create builds the pipelines and buffers, falling back to
 * drawing the whole picture each frame when the kept-print parts cannot be made. hear steps the
 * scene, uploads the scene block and, when tiling, the move rectangles. encode makes the three
 * kept stages at the frame's size and draws them once. drawToScreen then draws either the moving
 * tiles over those stages or the whole picture. written_ counts this frame's uploaded buffers and
 * gates what the later calls may use.
 */
#include "painting/CarpEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PipelinesAtOnce.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The same slot number serves both bindings: the scene block as a fragment buffer, and the
// rectangles as a vertex buffer in drawTiles.
constexpr std::uint32_t kSceneSlot = 1;  // the scene block's fragment buffer, the move list's vertex buffer
constexpr std::size_t kStages = 3;

// The whole picture first: without it nothing can be drawn; the kept print's six only when it is wanted.
constexpr std::array<PipelineAsked, 7> kAsked{{
    {"fullscreenVertex", "carpFragment"},
    {"carpStillVertex", "carpStillFragment"},
    {"fullscreenVertex", "carpKeptFragment"},
    {"carpStillVertex", "carpFromNothingFragment"},
    {"carpStillVertex", "carpFromTownFragment"},
    {"carpStillVertex", "carpFromRoadFragment"},
    {"carpStillVertex", "carpFromPrintFragment"},
}};

}  // namespace

CarpEffect::~CarpEffect() = default;

bool CarpEffect::makePipelines() {
  // In whole mode only the first pipeline is requested, so the six tiled ones are never built.
  const std::span<const PipelineAsked> asked(kAsked.data(), whole_ ? 1 : kAsked.size());
  const std::vector<std::shared_ptr<Pipeline>> made = pipelinesAtOnce(*device_, asked);
  wholePicture_ = made.empty() ? nullptr : made[0];
  if (!wholePicture_) {
    logErr("%s: the Carp Streamer's one pipeline could not be built, and it is the whole picture, so this painting "
           "cannot run.  A message just above gives the driver's own reason.\n",
           kTag);
    return false;
  }
  // The tiled pipelines are taken only if all seven came back. Otherwise they stay null and create
  // falls back to whole drawing.
  if (!whole_ && made.size() == kAsked.size()) {
    stillTiles_ = made[1];
    keptStage_ = made[2];
    for (std::size_t i = 0; i < fromStage_.size(); ++i) fromStage_[i] = made[3 + i];
  }
  return true;
}

bool CarpEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: the Carp Streamer needs a render device.\n", kTag);
    return false;
  }
  // The tunable forces whole drawing from the start.
  whole_ = tunableSet("LUM_CARP_WHOLE");
  if (!makePipelines()) return false;
  buffers_[0] = device_->createDynamicBuffer(sizeof(CarpSceneBlock));
  if (!buffers_[0]) {
    logErr("%s: the Carp Streamer's cloth has no buffer to go to the shader in.\n", kTag);
    return false;
  }
  if (!whole_) {
    buffers_[1] = device_->createDynamicBuffer(kCarpMoveBytes);
    // Tiling needs every one of its pipelines and the move buffer. Losing any one of them switches
    // the effect to whole drawing for its lifetime.
    const bool tiles = stillTiles_ && keptStage_ && buffers_[1] &&
                       std::all_of(fromStage_.begin(), fromStage_.end(), [](const auto& p) { return p != nullptr; });
    if (!tiles) {
      logErr("%s: the Carp Streamer's kept print could not be set up (its six pipelines or the buffer of where it "
             "moves; a message just above may say why), so the whole print is drawn every frame, as it was before: "
             "the same picture, slower.\n",
             kTag);
      whole_ = true;
    }
  }
  // The scene is settled from the launch seed, so each launch starts from a calm but different
  // state.
  settleCarpScene(scene_, context.launch);
  return true;
}

void CarpEffect::hear(const Hearing& hearing) {
  // Height is floored at 1 so that a zero-height frame cannot divide by zero.
  const float aspect = static_cast<float>(hearing.width) / static_cast<float>(std::max(hearing.height, 1u));
  stepCarpScene(scene_, {hearing.wave, hearing.onset, hearing.beats, hearing.dt, aspect, hearing.paused});
  screenUniforms_ = {static_cast<float>(hearing.width), static_cast<float>(hearing.height), 0.0f, 0.0f};
  fillCarpSceneBlock(scene_);
  // Reset before the upload so that a failed upload leaves frameWatchers empty and makes
  // drawToScreen draw nothing this frame.
  written_ = 0;
  if (!buffers_[0] || !buffers_[0]->update(&scene_.block, sizeof scene_.block)) return;
  written_ = 1;
  if (!whole_) sendMoves(hearing.width, hearing.height);
}

void CarpEffect::sendMoves(std::uint32_t width, std::uint32_t height) {
  // Marking also records the moving share that statistics reports.
  markCarpMoves(scene_.block, width, height, tiles_, moves_);
  shownShare_ = moves_.movingShare;
  if (!moves_.rects.empty()) {
    if (buffers_[1]->update(moves_.rects.data(), moves_.rects.size() * sizeof(moves_.rects[0]))) {
      written_ = 2;
      return;
    }
    // If the rectangle upload fails, the lists are emptied and the frame is drawn whole. written_
    // stays 1, so tilesUsable also refuses.
    moves_.rects.clear();
    moves_.first = {};
    moves_.count = {};
  }
  moves_.drawWhole = true;
}

std::span<const std::shared_ptr<DynamicBuffer>> CarpEffect::frameWatchers() {
  // Exposes only the buffers written this frame: none, the scene block, or both.
  return std::span<const std::shared_ptr<DynamicBuffer>>(buffers_.data(), written_);
}

bool CarpEffect::stagesCurrent(std::uint32_t width, std::uint32_t height) const {
  return std::all_of(stages_.begin(), stages_.end(), [&](const std::shared_ptr<RenderTarget>& stage) {
    return stage && stage->description().width == width && stage->description().height == height;
  });
}

bool CarpEffect::makeStages(std::uint32_t width, std::uint32_t height) {
  for (std::size_t i = 0; i < kStages; ++i) {
    std::shared_ptr<RenderTarget>& stage = stages_[i];
    // Only a missing or resized stage is remade. Any remake clears keptDrawn_ so that encode
    // redraws all three stages together.
    if (stage && stage->description().width == width && stage->description().height == height) continue;
    keptDrawn_ = false;
    TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
    // Stages are made readable because drawTiles samples them as textures.
    description.read = 1;
    stage = device_->createRenderTarget(description);
    if (!stage) {
      logErr("%s: no room for the Carp Streamer's kept print (stage %zu of 3), %ux%u, so this frame draws the whole "
             "print, as it was drawn before it was kept: the same picture, slower.  The next frame tries again.\n",
             kTag, i + 1, width, height);
      return false;
    }
  }
  return true;
}

bool CarpEffect::drawStages(FramePasses& passes, std::uint32_t width, std::uint32_t height) {
  for (std::size_t i = 0; i < kStages; ++i) {
    PassDescription pass;
    pass.label = "the Carp Streamer's kept print, a stage";
    // The load action is DontCare because the full-screen triangle covers every pixel of the
    // stage.
    pass.colorAttachments.push_back({.target = stages_[i].get(), .load = LoadAction::DontCare});
    std::unique_ptr<PassScope> scope = passes.renderPass(pass);
    if (!scope) return false;
    // The fourth uniform tells the shader which stage (1 to 3) it is drawing. The third is 1,
    // against the 0 that hear puts there for screen draws.
    const std::array<float, 4> uniforms{static_cast<float>(width), static_cast<float>(height), 1.0f,
                                        static_cast<float>(i + 1)};
    scope->setPipeline(keptStage_);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setUniforms(uniforms.data(), sizeof uniforms);
    scope->setFragmentBuffer(buffers_[0], kSceneSlot);
    scope->drawFullscreenTriangle();
  }
  return true;
}

void CarpEffect::encode(const FrameEncoder& encoder) {
  // Only tiled mode with a scene block written this frame needs stages.
  if (whole_ || encoder.passes == nullptr || !keptStage_ || written_ == 0) return;
  const std::uint32_t width = encoder.size.width, height = encoder.size.height;
  if (width == 0 || height == 0 || !makeStages(width, height)) return;
  // The still stages are drawn once per size and then reused. keep is called on them every frame
  // regardless.
  if (!keptDrawn_) {
    if (!drawStages(*encoder.passes, width, height)) return;
    keptDrawn_ = true;
  }
  for (const auto& stage : stages_) encoder.passes->keep(stage);
}

bool CarpEffect::tilesUsable(const ScreenDraw& screen) const {
  // The moves were marked at the size hear saw, so they are used only if the screen still has that
  // size and every stage matches it.
  return !whole_ && !moves_.drawWhole && written_ == 2 && keptDrawn_ &&
         static_cast<std::uint32_t>(screenUniforms_[0]) == screen.size.width &&
         static_cast<std::uint32_t>(screenUniforms_[1]) == screen.size.height &&
         stagesCurrent(screen.size.width, screen.size.height);
}

void CarpEffect::drawTiles(EncodeScope& scope) {
  scope.setVertexBuffer(buffers_[1], kSceneSlot);
  scope.setFragmentBuffer(buffers_[0], kSceneSlot);
  // The still tiles copy the whole print; each moving list starts from the stage behind what moves in it.
  const std::array<const std::shared_ptr<Pipeline>*, kCarpMoveLists> pipelines{
      &stillTiles_, &fromStage_[0], &fromStage_[1], &fromStage_[2], &fromStage_[3]};
  // This is parallel to the list order still, nothing, town, road, print. Still tiles copy the
  // third stage, the from-nothing list reads no texture, and the others read stages 0, 1 and 2.
  const std::array<const RenderTarget*, kCarpMoveLists> behind{stages_[2].get(), nullptr, stages_[0].get(),
                                                               stages_[1].get(), stages_[2].get()};
  for (std::size_t i = 0; i < kCarpMoveLists; ++i) {
    if (moves_.count[i] == 0) continue;
    scope.setPipeline(*pipelines[i]);
    if (behind[i] != nullptr) scope.setTexture(behind[i]->readView(), 0);
    // Each rectangle is six vertices, two triangles. first and count index rectangles, so both are
    // scaled by six.
    scope.drawTriangles(6 * moves_.count[i], 6 * moves_.first[i]);
  }
}

void CarpEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr || !wholePicture_ || written_ == 0) return;
  EncodeScope& scope = *screen.scope;
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setDepthState(screen.depthOff);
  scope.setUniforms(screenUniforms_.data(), sizeof screenUniforms_);
  if (tilesUsable(screen)) {
    drawTiles(scope);
    return;
  }
  // Fallback: the costly shader draws every pixel from the scene block.
  scope.setPipeline(wholePicture_);
  scope.setFragmentBuffer(buffers_[0], kSceneSlot);
  scope.drawFullscreenTriangle();
}

void CarpEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "gusts sent", scene_.wind.gustsSent);
  addCountStat(lines, "new sounds held back", scene_.wind.heldBack);
  addRealStat(lines, "wind", scene_.wind.baseWind());
  addRealStat(lines, "busy", scene_.busy.busy());
  addCountStat(lines, "walkers sent", scene_.walkers.sent);
  addRealStat(lines, "moving share", shownShare_);
}

std::unique_ptr<EffectModule> makeCarp() { return std::make_unique<CarpEffect>(); }

}  // namespace lum
