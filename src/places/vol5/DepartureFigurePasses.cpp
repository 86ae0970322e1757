// The figures' two passes each frame: as the eye sees them over the still hall's depth, and mirrored in the
// polished planes, each plane's draw kept to its own pixels by the stencil the still hall left.
#include <cstdlib>
#include <cstring>

#include "os/Log.h"
#include "places/vol5/DepartureFigureDrawing.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// What the figure shaders are told of each draw.
struct DrawRecord {
  std::uint32_t own = 0;  // 1 a part of its own set, 0 the body both figures share
  std::uint32_t set = 0;  // the part's set, or the figure the shared body is drawn for
  std::int32_t material = 0;
  std::int32_t axis = -1;  // the mirror plane's, -1 when not mirrored
  float offset = 0;
  std::uint32_t unused[3] = {0, 0, 0};
};
static_assert(sizeof(DrawRecord) == 32);

float floatAt(const DepartureFrameRecord& frame, std::size_t index) {
  float value = 0;
  std::memcpy(&value, frame.data() + 4 * index, sizeof value);
  return value;
}

FigureSight sightOf(const DepartureFrameRecord& frame, unsigned width, unsigned height) {
  FigureSight sight;
  sight.eye = {floatAt(frame, 0), floatAt(frame, 1), floatAt(frame, 2)};
  sight.lookAt = {floatAt(frame, 4), floatAt(frame, 5), floatAt(frame, 6)};
  sight.tangent = floatAt(frame, 7);
  sight.aspect = floatAt(frame, 8);
  sight.width = width;
  sight.height = height;
  return sight;
}

bool keptAt(const std::shared_ptr<RenderTarget>& target, unsigned width, unsigned height) {
  return target && target->description().width == width && target->description().height == height;
}

// A picture of the figures at the frame picture's size: one sample and read by the frame, or `samples` kept only
// in the graphics' tiles (where the graphics have no such memory, ordinary memory stands in).
std::shared_ptr<RenderTarget> figureTarget(RenderDevice& device, unsigned width, unsigned height, PixelFormat format,
                                           bool tiles, std::uint32_t samples = 4) {
  TextureDescription description = describePicture(width, height, format);
  if (tiles) {
    description.samples = samples;
    description.tileOnly = 1;
  } else {
    description.read = 1;
  }
  return device.createRenderTarget(description);
}

void setRecords(PassScope& scope, const DepartureFrameRecord& frame, const DepartureLiveRecord& live) {
  scope.setVertexBytes(frame.data(), frame.size(), 0);
  scope.setFragmentBytes(frame.data(), frame.size(), 0);
  scope.setVertexBytes(&live, sizeof live, 3);
  scope.setFragmentBytes(&live, sizeof live, 3);
}

// LUM_DEPARTURE_MIRROR_LEAST, read once for the whole run.
double mirrorLeast(bool processor) {
  static const char* const value = std::getenv("LUM_DEPARTURE_MIRROR_LEAST");
  return mirrorLeastFrom(value, processor);
}

}  // namespace

bool DepartureFigureDrawing::drawFigures(FramePasses& passes, unsigned width, unsigned height,
                                         const DepartureFrameRecord& frame, const DepartureMapsView& maps) {
  if (maps.meets == nullptr || maps.mirrorMeets == nullptr || maps.depth == nullptr || maps.planes == nullptr ||
      !maps.mirrorState || parts_.empty() || !keepPictures(width, height)) {
    return false;
  }
  return drawSeen(passes, frame, maps) && drawMirrored(passes, frame, maps);
}

bool DepartureFigureDrawing::keepPictures(unsigned width, unsigned height) {
  if (device_ == nullptr || width == 0 || height == 0) return false;
  if (keptAt(figuresPicture_, width, height) && keptAt(mirroredFiguresPicture_, width, height) &&
      keptAt(figuresColour_, width, height) && keptAt(figuresDepth_, width, height)) {
    return true;
  }
  figuresPicture_ = figureTarget(*device_, width, height, PixelFormat::RGBA16Float, false);
  mirroredFiguresPicture_ = figureTarget(*device_, width, height, PixelFormat::RGBA16Float, false);
  // The processor draws the figures straight into their picture, one sample a pixel.
  figuresColour_ = processor_ ? figuresPicture_ : figureTarget(*device_, width, height, PixelFormat::RGBA16Float, true);
  figuresDepth_ = figureTarget(*device_, width, height, PixelFormat::Depth32Float, true, processor_ ? 1 : 4);
  return figuresPicture_ && mirroredFiguresPicture_ && figuresColour_ && figuresDepth_;
}

bool DepartureFigureDrawing::drawSeen(FramePasses& passes, const DepartureFrameRecord& frame,
                                      const DepartureMapsView& maps) {
  PassDescription description;
  description.label = "the Zurevadiv Uzazi's figures";
  ColorAttachment colour{figuresColour_.get(), LoadAction::Clear, StoreAction::DontCare, {0, 0, 0, 0}};
  if (processor_) {
    colour.store = StoreAction::Store;
  } else {
    colour.resolveTarget = figuresPicture_.get();
  }
  description.colorAttachments.push_back(colour);
  description.depth = {figuresDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  description.reads = {maps.meets};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  scope->setCullMode(PassScope::CullMode::None);
  setRecords(*scope, frame, live_);
  scope->setPipeline(figureDepthPipeline_);
  scope->setDepthState(hallDepthState_);
  scope->setTexture(maps.meets->readView(), 0);
  scope->drawFullscreenTriangle();
  scope->setPipeline(figurePipeline_);
  scope->setDepthState(figureState_);
  for (int group = 0; group < 3; ++group) drawGroup(*scope, group, -1, 0.0f);
  return true;
}

bool DepartureFigureDrawing::drawMirrored(FramePasses& passes, const DepartureFrameRecord& frame,
                                          const DepartureMapsView& maps) {
  PassDescription description;
  description.label = "the Zurevadiv Uzazi's figures, mirrored";
  description.colorAttachments.push_back(
      {mirroredFiguresPicture_.get(), LoadAction::Clear, StoreAction::Store, {0, 0, 0, 0}});
  // The still hall keeps only its stencil: the depth its passes leave is not theirs to keep, so the mirrored
  // figures start from a cleared depth and are hidden by the maps instead.
  description.depth = {maps.depth, LoadAction::Clear, StoreAction::Store, 1.0};
  description.stencil = {maps.depth, LoadAction::Load, StoreAction::Store, 0};
  description.reads = {maps.meets, maps.mirrorMeets};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  const FigureSight sight = sightOf(frame, figuresPicture_->description().width,
                                    figuresPicture_->description().height);
  chooseMirroredDraws(*maps.planes, maps.planeBoxesBack.get(), live_.spheres, sight, mirrorLeast(processor_),
                      mirroredDraws_);
  std::size_t planesDrawn = 0;
  if (!mirroredDraws_.empty()) {
    scope->setCullMode(PassScope::CullMode::None);
    setRecords(*scope, frame, live_);
    scope->setPipeline(figureMirrorPipeline_);
    scope->setDepthState(maps.mirrorState);
    scope->setTexture(maps.meets->readView(), 0);
    scope->setTexture(maps.mirrorMeets->readView(), 1);
    for (std::size_t i = 0; i < mirroredDraws_.size(); ++i) {
      const MirroredDraw& each = mirroredDraws_[i];
      if (i == 0 || mirroredDraws_[i - 1].plane != each.plane) {
        scope->setStencilReference(std::uint32_t(each.plane + 1));
        ++planesDrawn;
      }
      const MirrorPlane& plane = (*maps.planes)[each.plane];
      scope->setScissor(each.scissor);
      drawGroup(*scope, each.group, plane.axis, plane.offset);
    }
  }
  if (std::getenv("LUM_DEPARTURE_SAY_MIRRORS") != nullptr && maps.eye != eyeSaid_) {
    eyeSaid_ = maps.eye;
    logErr("%s: eye %d: %zu figures drawn mirrored, in %zu planes.\n", kTag, maps.eye, mirroredDraws_.size(),
           planesDrawn);
  }
  return true;
}

void DepartureFigureDrawing::drawGroup(PassScope& scope, int group, std::int32_t axis, float offset) const {
  for (const Part& part : parts_) {
    const bool own = part.set >= 0;
    const int groupOf = part.set < 2 ? 0 : (part.set < 4 ? 1 : 2);
    if (own ? groupOf != group : group > 1) continue;
    DrawRecord record;
    record.own = own ? 1 : 0;
    record.set = std::uint32_t(own ? part.set : group);
    record.material = part.material;
    record.axis = axis;
    record.offset = axis >= 0 ? offset : 0.0f;
    scope.setVertexBytes(&record, sizeof record, 2);
    scope.setFragmentBytes(&record, sizeof record, 2);
    scope.setVertexBuffer(part.vertices, 1);
    scope.setVertexBuffer(part.skin != nullptr ? part.skin : part.vertices, 4);
    scope.drawIndexedTrianglesInstanced(part.indices, part.indexCount, 1);
  }
}

}  // namespace lum
