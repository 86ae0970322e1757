// What a painting keeps up to date on the graphics for its live things before they are drawn: the cast that
// places its first row's things (once still, and again as the row's values change) and the plate, a picture of
// what the eye meets at each pixel, laid in bands of rows so that no frame carries a whole plate.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "os/Log.h"
#include "painting/PaintingEffect.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Rows of the plate laid a frame.
constexpr std::uint32_t kPlateBand = 40;

// The cast's block: the traced size among a head of 32 floats, then the frame's block.
struct CastBlock {
  std::array<float, 32> head{};
  PaintingParameters frame;
};
static_assert(sizeof(CastBlock) == 1536);

// Equal in length and in every value; a NaN is never equal, so a row left at NaN makes its cast every frame.
bool sameValues(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

void PaintingEffect::castPass(FramePasses& passes, const std::shared_ptr<Buffer>& buffer, const LiveBytes& live) {
  if (!cast_.kernel || !buffer || blocks_.empty() || !passes.fill(buffer, 0)) return;
  CastBlock block;
  block.head[6] = static_cast<float>(tracedWidth_), block.head[7] = static_cast<float>(tracedHeight_);
  block.frame = frameBlock_;
  KernelPassDescription& pass = castPass_;
  pass.label = "painting: its cast";
  pass.buffersWritten.assign(1, buffer.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
  if (!scope) return;
  scope->setPipeline(cast_.kernel);
  scope->setBytes(&block, sizeof block, 0);
  scope->setBuffer(buffer, 1);
  scope->setBytes(&live, sizeof live, 2);
  scope->dispatchThreads({cast_.width, cast_.height, 1}, pictureGroup(*cast_.kernel));
}

// The cast with the row at rest, made once; every trace pass and a kept cast's live draws read it.
void PaintingEffect::stillCast(FramePasses& passes) {
  if (cast_.stillMade) return;
  castPass(passes, cast_.still, LiveBytes{});
  cast_.stillMade = true;
}

// The cast while the first row is drawn: still once, and live again whenever the values its fragment reads move.
void PaintingEffect::composeCast(FramePasses& passes) {
  const ComposeState& key = frameKey_;
  if (!cast_.kernel || !key.draws[3].on || liveRows_[0] == nullptr || partIsOff("cast")) return;
  stillCast(passes);
  if (liveRows_[0]->castKept || sameValues(key.liveValues[0], cast_.values)) return;
  castPass(passes, cast_.live, castBytes(key.liveValues[0], {}, 1));
  cast_.values.assign(key.liveValues[0].begin(), key.liveValues[0].end());
}

// The plate at the picture's size, emptied when made; after a camera switch it is laid whole at once.
void PaintingEffect::platePass(FramePasses& passes, PixelSize picture) {
  if (!plate_.kernel || blocks_.empty() || picture.empty()) return;
  PaintingPlate& plate = plate_;
  if (!plate.targetA || plate.targetA->description().width != picture.width ||
      plate.targetA->description().height != picture.height) {
    plate.rowsLaid = 0;
    if (!makePlateTargets(*device_, picture.width, picture.height, plate.targetA, plate.targetB)) {
      logErr("%s: %s: its plate, %u by %u, could not be made.\n", kTag, name_.c_str(), picture.width,
             picture.height);
      plate.drop();
      return;
    }
    emptyPlate(passes);
  }
  if (description_.swings) {
    swingPass(passes, picture);
    return;
  }
  const int camera = cameras_.count >= 2 ? currentStop_ : 0;
  const PaintingParameters& block = blocks_[static_cast<std::size_t>(camera * groupCount_)];
  if (cameras_.count >= 2 && camera != plate.cameraLaid) {
    plate.cameraLaid = camera;
    plate.rowsLaid = 0;
    while (plateBand(passes, picture, {*plate.targetA, *plate.targetB, plate.rowsLaid}, block)) {
    }
  }
  plateBand(passes, picture, {*plate.targetA, *plate.targetB, plate.rowsLaid}, block);
}

void PaintingEffect::emptyPlate(FramePasses& passes) {
  PassDescription pass;
  pass.label = "painting: its plate emptied";
  for (RenderTarget* target : {plate_.targetA.get(), plate_.targetB.get()}) {
    ColorAttachment colour;
    colour.target = target;
    colour.load = LoadAction::Clear;
    pass.colorAttachments.push_back(colour);
  }
  passes.renderPass(pass);
}

// One band of at most 40 rows of a plate; false when it laid nothing.
bool PaintingEffect::plateBand(FramePasses& passes, PixelSize picture, PlateLaid laid,
                               const PaintingParameters& block) {
  if (laid.rows >= picture.height) return false;
  const std::uint32_t rows = std::min(picture.height - laid.rows, kPlateBand);
  const std::array<float, 4> band{static_cast<float>(picture.width), static_cast<float>(picture.height),
                                  static_cast<float>(laid.rows), static_cast<float>(rows)};
  KernelPassDescription& pass = platePass_;
  pass.label = "painting: a band of its plate";
  pass.targetsWritten.assign({&laid.a, &laid.b});
  std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
  if (!scope) return false;
  scope->setPipeline(plate_.kernel);
  scope->setBytes(&block, sizeof block, 0);
  scope->setBytes(band.data(), sizeof band, 1);
  scope->setWritableTexture(laid.a, 0);
  scope->setWritableTexture(laid.b, 1);
  if (models_) models_->bindToKernel(*scope);
  scope->dispatchThreads({picture.width, rows, 1}, pictureGroup(*plate_.kernel));
  laid.rows += rows;
  return true;
}

// The cloths of the live rows drawn this frame: each one's cover, then the cloth as the eye sees it in its box.
void PaintingEffect::clothPasses(FramePasses& passes, PixelSize picture) {
  for (std::size_t k = 0; k < 2; ++k) {
    PaintingCloth& slot = cloths_[k];
    const LiveThingRow* row = liveRows_[k];
    if (!slot.cloth || row == nullptr || row->cloth == nullptr || !slot.seen || !frameKey_.draws[3 + k].on) continue;
    clothCover(passes, k);
    clothSeen(passes, k, picture);
  }
}

void PaintingEffect::clothSeen(FramePasses& passes, std::size_t k, PixelSize picture) {
  PaintingCloth& slot = cloths_[k];
  const RowBoxes& boxes = rowBoxes_[k];
  const PixelBox& box = boxes.cloth;
  if (!box.has || box.width <= 0 || box.height <= 0) return;
  const auto width = static_cast<std::uint32_t>(box.width) * 2, height = static_cast<std::uint32_t>(box.height) * 2;
  if (!slot.seenTriangles || slot.seenTriangles->description().width != width ||
      slot.seenTriangles->description().height != height) {
    TextureDescription depths = describePicture(width, height, PixelFormat::Depth32Float);
    slot.seenTriangles = device_->createRenderTarget(describePicture(width, height, PixelFormat::R32Uint));
    slot.seenDepths = device_->createRenderTarget(depths);
    if (!slot.seenTriangles || !slot.seenDepths) {
      logErr("%s: %s: its cloth's drawing, %u by %u, could not be made.\n", kTag, name_.c_str(), width, height);
      slot.seenTriangles.reset();
      slot.seenDepths.reset();
      return;
    }
  }
  PassDescription& pass = clothPass_;
  pass.label = "painting: its cloth as the eye sees it";
  pass.colorAttachments.resize(1);
  pass.colorAttachments[0] = ColorAttachment{};
  pass.colorAttachments[0].target = slot.seenTriangles.get();
  pass.colorAttachments[0].load = LoadAction::Clear;
  pass.depth.target = slot.seenDepths.get();
  pass.depth.load = LoadAction::Clear;
  pass.depth.clearDepth = 1.0;
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (!scope) return;
  // The box in the traced picture's pixels, and the picture's size, which the cloth's vertices are seen in.
  const float sx = static_cast<float>(picture.width) / static_cast<float>(std::max(boxes.forWidth, 1u));
  const float sy = static_cast<float>(picture.height) / static_cast<float>(std::max(boxes.forHeight, 1u));
  const std::array<float, 8> seen{static_cast<float>(box.x) * sx, static_cast<float>(box.y) * sy,
                                  static_cast<float>(box.width) * sx, static_cast<float>(box.height) * sy,
                                  static_cast<float>(picture.width), static_cast<float>(picture.height), 0.01f,
                                  static_cast<float>(slot.row->thing)};
  Cloth& cloth = *slot.cloth;
  scope->setPipeline(slot.seen);
  scope->setDepthState(slot.seenDepth);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setVertexBuffer(cloth.buffers[kClothPositions], 0);
  scope->setVertexBytes(seen.data(), sizeof seen, 1);
  scope->setVertexBytes(&frameBlock_, sizeof frameBlock_, 2);
  scope->drawIndexedTriangles(cloth.buffers[kClothTriangleIndices], cloth.indexCount);
}

// The layers of a cloth's cover, each drawn by an instance of the cloth's triangles over a far clearing.
void PaintingEffect::clothCover(FramePasses& passes, std::size_t k) {
  PaintingCloth& slot = cloths_[k];
  const ClothRow* row = slot.row;
  if (!slot.cloth || !slot.cover || row == nullptr || blocks_.empty()) return;
  const std::uint32_t layers = std::clamp(row->coverLayers, 1u, 16u);
  if (!slot.coverTarget) {
    const std::uint32_t width = std::clamp(slot.shape.coverWidth, 16u, 4096u);
    const std::uint32_t height = std::clamp(slot.shape.coverHeight, 16u, 4096u);
    TextureDescription cover = describePicture(width, height, PixelFormat::RGBA16Float);
    cover.layers = layers;
    slot.coverTarget = device_->createRenderTarget(cover);
    if (!slot.coverTarget) {
      logErr("%s: %s: its cloth's cover, %u by %u, could not be made.\n", kTag, name_.c_str(), width, height);
      return;
    }
  }
  PassDescription& pass = coverPass_;
  pass.label = "painting: its cloth's cover";
  pass.colorAttachments.resize(1);
  ColorAttachment& colour = pass.colorAttachments[0];
  colour = ColorAttachment{};
  colour.target = slot.coverTarget.get();
  colour.load = LoadAction::Clear;
  colour.clearColor = {60000, 60000, 60000, 60000};
  std::unique_ptr<PassScope> scope = passes.renderPass(pass);
  if (!scope) return;
  Cloth& cloth = *slot.cloth;
  scope->setPipeline(slot.cover);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setVertexBuffer(cloth.buffers[kClothPositions], 0);
  scope->setVertexBytes(&frameBlock_, sizeof frameBlock_, 1);
  scope->drawIndexedTrianglesInstanced(cloth.buffers[kClothTriangleIndices], cloth.indexCount, layers);
}

}  // namespace lum
