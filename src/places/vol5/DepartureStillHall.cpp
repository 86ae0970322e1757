/*
 * Draws two pictures of the still hall for the figure passes: map 0 straight from the eye, and map
 * 1 through the mirror planes. It also fills a depth-stencil target whose stencil holds each
 * pixel's plane index plus one, and a clerk's pane picture built from four offset draws. make sets
 * up the buffers, pipelines and states once; keep redraws only when the size or the eye changes.
 * The maps come either from rasterising the hall's meshes (a face pass, then mirrored passes
 * masked by the stencil) or, behind an environment switch, from tracing a triangle tree in
 * full-screen passes.
 */
#include "places/vol5/DepartureStillHall.h"

#include "places/vol5/DepartureFigureMirrors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "os/Log.h"
#include "places/common/TriangleTreeBuffers.h"
#include "places/vol5/DepartureWatch.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "effect/Effect.h"

namespace lum {
namespace {

constexpr std::uint8_t kLess = 1, kEqual = 2, kAlways = 7;
constexpr std::uint8_t kKeep = 0, kReplace = 2;
// Each mirror pass draws the hall across this many planes.
constexpr std::size_t kPlanesAPass = 12;
// The eye guides hand only this many bytes of their record to the shaders.
constexpr std::uint32_t kGuideRecordBytes = sizeof(DepartureFrameRecord);
// The clerk's pane passes' offsets in pixels, across and down.
constexpr std::array<std::array<float, 2>, 4> kPaneOffsets = {
    {{-0.125f, -0.375f}, {0.375f, -0.125f}, {0.125f, 0.375f}, {-0.375f, 0.125f}}};

std::shared_ptr<DepthState> stateOf(RenderDevice& device, std::uint8_t depthCompare, bool depthWrite,
                                    std::uint8_t stencilCompare, std::uint8_t pass, std::uint8_t writeMask) {
  // The read mask always covers all 8 stencil bits; only the write mask varies, which lets a state
  // change one stencil bit and keep the others.
  DepthStencilDescription description;
  description.depthCompare = depthCompare;
  description.depthWrite = depthWrite ? 1 : 0;
  description.stencilCompare = stencilCompare;
  description.passOperation = pass;
  description.stencilReadMask = 255;
  description.stencilWriteMask = writeMask;
  return device.createDepthStencilState(description);
}

// A pipeline over the hall's meshes (or the full-screen triangle) that draws with depth and stencil.
std::shared_ptr<Pipeline> drawnPipeline(RenderDevice& device, const char* vertex, const char* fragment,
                                        std::vector<PixelFormat> colours, std::vector<std::uint8_t> masks = {}) {
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = std::move(colours);
  description.writeMasks = std::move(masks);
  // Every drawn pipeline attaches the Depth32FloatStencil8 target used by the maps' passes; an
  // empty masks list is passed on unchanged.
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32FloatStencil8;
  description.stencil = 1;
  return device.createDescribedPipeline(description);
}

bool sized(const RenderTarget* target, unsigned width, unsigned height) {
  // A null target never counts as having the size.
  return target != nullptr && target->description().width == width && target->description().height == height;
}

// Depth cleared and dropped; stencil as asked.
void depthAndStencil(PassDescription& description, RenderTarget* target, LoadAction stencil) {
  // Depth is cleared to 1.0 at the start of every pass and never stored, so each pass depth-tests
  // only against itself; the stencil is stored between passes, and cleared to 0 where asked.
  description.depth = {target, LoadAction::Clear, StoreAction::DontCare, 1.0};
  description.stencil = {target, stencil, StoreAction::Store, 0};
}

}  // namespace

int DepartureStillHall::planeBits(std::size_t planes) {
  // The smallest bit count, from 1 to 8, whose values reach the stencil references 1..planes: 0 or
  // 1 plane gives 1, 3 planes give 2, 4 give 3 (reference 4 is binary 100), and 255 or more give
  // 8.
  int bits = 1;
  while (bits < 8 && planes >= (std::size_t{1} << bits)) ++bits;
  return bits;
}

std::vector<std::uint32_t> DepartureStillHall::visiblePlanes(const std::vector<MirrorPlane>& planes,
                                                             const float* eye) {
  std::vector<std::uint32_t> visible;
  for (std::size_t index = 0; index < planes.size(); ++index) {
    const MirrorPlane& plane = planes[index];
    // A plane is seen when the eye is on a side its facing bits allow (bit 1 the positive side,
    // bit 2 the negative); an eye lying exactly on the plane sees it from neither side.
    const float side = eye[plane.axis] - plane.offset;
    if (((plane.facing & 1) != 0 && side > 0) || ((plane.facing & 2) != 0 && side < 0)) {
      visible.push_back(std::uint32_t(index));
    }
  }
  return visible;
}

bool DepartureStillHall::make(RenderDevice& device, const DepartureHall& hall, const char* tag, bool processor) {
  device_ = &device;
  tag_ = tag;
  // Planes with a smaller area than this are left out of the mirrored draws; 0 keeps every plane.
  mirroredLeast_ = processor ? kProcessorMirrorArea : 0;
  if (!uploadHall(hall)) return false;
  planes_ = findPlanes(hall, 0.5);
  if (planes_.size() > kMostPlanes) planes_.resize(kMostPlanes);
  // Four words per plane: the axis, the offset's float bits, and two zeros. At least one record is
  // made, so the buffer never has size 0.
  std::vector<std::uint32_t> words(std::max<std::size_t>(planes_.size(), 1) * 4, 0);
  for (std::size_t index = 0; index < planes_.size(); ++index) {
    words[index * 4] = std::uint32_t(planes_[index].axis);
    std::memcpy(&words[index * 4 + 1], &planes_[index].offset, 4);
  }
  planeBuffer_ = device.createBuffer(words.data(), words.size() * 4);
  tracedMaps_ = std::getenv("LUM_DEPARTURE_TRACED_MAPS") != nullptr;
  // Without stencil export, the plane index takes the bit path.
  planeByBits_ = !device.hasStencilExport();
  bool made = makeDrawnPipelines();
  // Each make call comes before the &&, so it still runs after an earlier failure; a failure to
  // make the compare kernel does not fail make.
  if (planeByBits_) made = makeBitPath() && made;
  if (tracedMaps_) made = makeTracedStencil() && made;
  if (std::getenv("LUM_DEPARTURE_MAPS_COMPARE") != nullptr) makeCompare();
  return made && planeBuffer_ != nullptr;
}

bool DepartureStillHall::uploadHall(const DepartureHall& hall) {
  hallDraws_.clear();
  for (std::uint32_t material = 0; material < DepartureHall::kMaterials; ++material) {
    const TriangleMesh& mesh = hall.meshes[material];
    // Materials without triangles get no draw; the others keep their material index.
    if (mesh.indices.empty()) continue;
    HallDraw draw;
    draw.vertices = device_->createBuffer(mesh.vertices.data(), mesh.vertices.size() * sizeof(RayVertex));
    draw.indices = device_->createBuffer(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    // On failure, the draws made so far stay in hallDraws_ and make returns false.
    if (!draw.vertices || !draw.indices) {
      logErr("%s: the graphics gave no memory for the hall's material %u to be drawn from.\n", tag_, material);
      return false;
    }
    draw.indexCount = std::uint32_t(mesh.indices.size());
    draw.material = material;
    hallDraws_.push_back(std::move(draw));
  }
  return true;
}

bool DepartureStillHall::makeDrawnPipelines() {
  RenderDevice& device = *device_;
  std::vector<PixelFormat> faceColours = {PixelFormat::RGBA32Float, PixelFormat::RGBA32Float};
  // This third colour target holds the plane index for the bit path.
  if (planeByBits_) faceColours.push_back(PixelFormat::R16Uint);
  drawnFacePipeline_ = drawnPipeline(
      device, "departureDrawnVertex",
      planeByBits_ ? "departureDrawnFacePlaneFragment" : "departureDrawnFaceFragment", faceColours);
  // The mirror passes write map 1 whole: the distance met along the turned line is theirs alone to know.
  drawnMirrorPipeline_ = drawnPipeline(device, "departureDrawnVertex", "departureDrawnMirrorFragment",
                                       {PixelFormat::RGBA32Float}, {15});
  bool made = drawnFacePipeline_ && drawnMirrorPipeline_;
  if (!made) {
    logErr("%s: departureDrawnFaceFragment or departureDrawnMirrorFragment could not be made ready to draw.\n",
           tag_);
  }
  // Face pass: the nearest surface wins and writes depth, and the stencil is replaced on every
  // fragment drawn, with all bits writable.
  drawnFaceState_ = stateOf(device, kLess, true, kAlways, kReplace, 255);
  // Mirrored passes draw only where the stencil equals the reference set for each plane, and they
  // never change the stencil.
  drawnMirrorState_ = stateOf(device, kLess, true, kEqual, kKeep, 0);
  for (std::size_t channel = 0; channel < ticketCoverPipelines_.size(); ++channel) {
    // Pane pipeline j writes only colour channel j, so the four offset passes fill R, G, B and A
    // in turn.
    ticketCoverPipelines_[channel] = drawnPipeline(device, "departureDrawnVertex", "departureTicketCoverFragment",
                                                   {PixelFormat::RGBA8Unorm}, {std::uint8_t(1u << channel)});
    made = made && ticketCoverPipelines_[channel];
  }
  guidePipeline_ = drawnPipeline(device, "departureDrawnVertex", "departureDrawnGuideFragment",
                                 {PixelFormat::RGBA16Float});
  paneState_ = device.createCompareState(kLess, true);
  keptPipeline_ = device.createPipeline("fullscreenVertex", "departureKeptFragment", PixelFormat::RGBA32Float,
                                        false, false, false, false, 1);
  keptMirrorPipeline_ = device.createPipeline("fullscreenVertex", "departureKeptMirrorFragment",
                                              PixelFormat::RGBA32Float, false, false, false, false, 1);
  return made && drawnFaceState_ && drawnMirrorState_ && guidePipeline_ && paneState_ && keptPipeline_ &&
         keptMirrorPipeline_;
}

bool DepartureStillHall::makeBitStates() {
  bool made = true;
  for (std::size_t bit = 0; bit < planeBitStates_.size(); ++bit) {
    // For each bit, every fragment passes and no depth is written, and replace writes only this
    // bit; with reference 255, a fragment that lands sets that bit to 1 and leaves the others as
    // they were.
    planeBitStates_[bit] = stateOf(*device_, kAlways, false, kAlways, kReplace, std::uint8_t(1u << bit));
    made = made && planeBitStates_[bit];
  }
  return made;
}

bool DepartureStillHall::makeBitPath() {
  planeBitPipeline_ = drawnPipeline(*device_, "fullscreenVertex", "departureDrawnPlaneBitFragment", {});
  if (!planeBitPipeline_ || !makeBitStates()) {
    logErr("%s: the second way to each pixel's plane, a draw a bit (departureDrawnPlaneBitFragment), could not be "
           "made ready to draw.\n",
           tag_);
    return false;
  }
  return true;
}

bool DepartureStillHall::makeTracedStencil() {
  keptPlaneBitPipeline_ = drawnPipeline(*device_, "fullscreenVertex", "departureKeptPlaneBitFragment", {});
  // Shares the bit states with the bit path; whichever of the two runs second remakes them.
  return keptPlaneBitPipeline_ && makeBitStates();
}

void DepartureStillHall::makeCompare() {
  mapsCompareKernel_ = device_->makeKernel("departureMapsCompare");
  // Sixty-four bytes of counts, which keep zeroes before each comparison.
  compareCounts_ = device_->createStorageBuffer(nullptr, 64);
}

bool DepartureStillHall::targetAt(std::shared_ptr<RenderTarget>& target, unsigned width, unsigned height,
                                  PixelFormat format, bool read) const {
  // A target that already has this size is kept, whatever its format and read flag; otherwise it
  // is replaced, and a failed create leaves it null.
  if (sized(target.get(), width, height)) return true;
  TextureDescription description = describePicture(width, height, format);
  description.read = read ? 1 : 0;
  target = device_->createRenderTarget(description);
  return target != nullptr;
}

bool DepartureStillHall::keep(const FrameEncoder& frame, unsigned width, unsigned height, int eye,
                              const DepartureFrameRecord& record, const TriangleTreeBuffers& tree) {
  if (frame.passes == nullptr || device_ == nullptr || width == 0 || height == 0) return false;
  // Read once, on the first call.
  static const bool everyFrame = std::getenv("LUM_DEPARTURE_MAPS_EVERY") != nullptr;
  // Eyes outside 1..3 are clamped, so 0 becomes 1 and 7 becomes 3.
  const int shown = std::clamp(eye, 1, 3);
  const bool compare = comparing();
  const bool valid = sized(maps_[0].get(), width, height) && maps_[1] != nullptr &&
                     (!compare || (tracedCompareMaps_[0] != nullptr && tracedCompareMaps_[1] != nullptr));
  // Maps already drawn at this size for this eye are reused, unless LUM_DEPARTURE_MAPS_EVERY is
  // set.
  if (valid && mapsEye_ == shown && !everyFrame) return true;
  if (!valid) {
    // While remaking, mapsEye_ is 0, so a failure below leaves the maps marked as drawn for no eye
    // and the next call tries again.
    mapsEye_ = 0;
    for (std::shared_ptr<RenderTarget>& map : maps_) map.reset();
    for (std::shared_ptr<RenderTarget>& map : tracedCompareMaps_) map.reset();
    bool made = targetAt(maps_[0], width, height, PixelFormat::RGBA32Float, true) &&
                targetAt(maps_[1], width, height, PixelFormat::RGBA32Float, true);
    if (compare) {
      made = made && targetAt(tracedCompareMaps_[0], width, height, PixelFormat::RGBA32Float, true) &&
             targetAt(tracedCompareMaps_[1], width, height, PixelFormat::RGBA32Float, true);
    }
    if (!made) return false;
  }
  FramePasses& passes = *frame.passes;
  // Compare mode always rasterises into maps_, so the traced result goes only to the comparison
  // maps.
  const bool drawn = tracedMaps_ && !compare ? traceStillHallWhole(passes, record, tree)
                                             : drawStillHall(passes, *maps_[0], *maps_[1], record);
  if (!drawn) return false;
  if (compare) {
    if (!traceStillHall(passes, *tracedCompareMaps_[0], *tracedCompareMaps_[1], record, tree) ||
        !passes.fill(compareCounts_, 0)) {
      return false;
    }
    compareMaps(passes, shown, width, height);
  }
  // Only a full success records the eye, so any failure leads to a redraw on the next call.
  mapsEye_ = shown;
  return true;
}

bool DepartureStillHall::traceStillHall(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                                        const DepartureFrameRecord& record, const TriangleTreeBuffers& tree) {
  if (!tree.made() || !keptPipeline_ || !keptMirrorPipeline_ || !planeBuffer_) return false;
  // Plane count, width and height for the shaders, padded to four words.
  const std::array<std::uint32_t, 4> pass = {std::uint32_t(planes_.size()), meets.description().width,
                                             meets.description().height, 0};
  const std::array<std::pair<RenderTarget*, const char*>, 2> targets = {
      {{&meets, "the Zurevadiv Uzazi's still hall, traced"},
       {&mirrorMeets, "the Zurevadiv Uzazi's still hall mirrored, traced"}}};
  for (const auto& [target, label] : targets) {
    PassDescription description;
    description.label = label;
    // Nothing is loaded, because the full-screen triangle writes every pixel.
    description.colorAttachments.push_back({target, LoadAction::DontCare, StoreAction::Store});
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    if (!scope) return false;
    tree.bind(*scope);
    scope->setFragmentBuffer(planeBuffer_, 4);
    scope->setFragmentBytes(pass.data(), sizeof pass, 5);
    // The target decides the pipeline: the kept pipeline for map 0, the mirrored one for map 1.
    scope->setPipeline(target == &meets ? keptPipeline_ : keptMirrorPipeline_);
    scope->setUniforms(record.data(), record.size());
    scope->drawFullscreenTriangle();
  }
  return true;
}

bool DepartureStillHall::traceStillHallWhole(FramePasses& passes, const DepartureFrameRecord& record,
                                             const TriangleTreeBuffers& tree) {
  RenderTarget& meets = *maps_[0];
  const unsigned width = meets.description().width, height = meets.description().height;
  if (!traceStillHall(passes, meets, *maps_[1], record, tree) ||
      !targetAt(mapsDepth_, width, height, PixelFormat::Depth32FloatStencil8, true)) {
    return false;
  }
  // Tracing makes no plane boxes, so both are dropped and the view's box readback is empty.
  planeBoxes_.reset();
  planeBoxesBack_.reset();
  // The stencil is cleared and rebuilt from map 0, one draw for each bit.
  return planesIntoStencil(passes, keptPlaneBitPipeline_, meets, LoadAction::Clear) &&
         drawClerksPane(passes, record, width, height);
}

void DepartureStillHall::drawHall(PassScope& scope, DrawRecord draw) const {
  // One indexed draw per material, with the caller's record repeated into vertex and fragment slot
  // 2 and only the material changed.
  for (const HallDraw& mesh : hallDraws_) {
    draw.material = mesh.material;
    scope.setVertexBytes(&draw, sizeof draw, 2);
    scope.setFragmentBytes(&draw, sizeof draw, 2);
    scope.setVertexBuffer(mesh.vertices, 1);
    scope.drawIndexedTrianglesInstanced(mesh.indices, mesh.indexCount, 1);
  }
}

bool DepartureStillHall::drawStillHall(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                                       const DepartureFrameRecord& record) {
  if (!drawnFacePipeline_ || !drawnMirrorPipeline_ || !drawnFaceState_ || !drawnMirrorState_ || !planeBuffer_ ||
      hallDraws_.empty()) {
    return false;
  }
  const unsigned width = meets.description().width, height = meets.description().height;
  if (!targetAt(mapsDepth_, width, height, PixelFormat::Depth32FloatStencil8, true)) return false;
  if (planeByBits_ && !targetAt(planeIndex_, width, height, PixelFormat::R16Uint, true)) return false;
  float eye[3];
  // The record's first three floats are the eye.
  std::memcpy(eye, record.data(), sizeof eye);
  std::vector<std::uint32_t> visible = visiblePlanes(planes_, eye);
  std::erase_if(visible, [&](std::uint32_t plane) { return planes_[plane].area < mirroredLeast_; });
  // Each plane's box starts with its first two words at 0xFFFFFFFF and its last two at 0. With no
  // planes, a single 4-byte word is made so the buffer is not empty.
  std::vector<std::uint32_t> boxes(std::max<std::size_t>(planes_.size() * 4, 1), 0);
  for (std::size_t index = 0; index < planes_.size(); ++index) {
    boxes[index * 4] = boxes[index * 4 + 1] = 0xFFFFFFFFu;
  }
  planeBoxes_ = device_->createStorageBuffer(boxes.data(), planes_.empty() ? 4 : boxes.size() * 4);
  // The old readback is dropped, so boxes from an earlier draw are never taken for this one's.
  planeBoxesBack_.reset();
  if (!planeBoxes_) return false;

  PassDescription description;
  description.label = "the Zurevadiv Uzazi's still hall";
  // Pixels that no surface covers keep these clear values.
  description.colorAttachments.push_back({&meets, LoadAction::Clear, StoreAction::Store, {0, 0, 0, -1}});
  description.colorAttachments.push_back({&mirrorMeets, LoadAction::Clear, StoreAction::Store, {-1, -1, -1, 0}});
  if (planeByBits_) description.colorAttachments.push_back({planeIndex_.get(), LoadAction::Clear, StoreAction::Store});
  description.buffersWritten.push_back(planeBoxes_.get());
  depthAndStencil(description, mapsDepth_.get(), LoadAction::Clear);
  {
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    if (!scope) return false;
    scope->setPipeline(drawnFacePipeline_);
    scope->setDepthState(drawnFaceState_);
    scope->setVertexBytes(record.data(), record.size(), 0);
    scope->setFragmentBytes(record.data(), record.size(), 0);
    scope->setFragmentBuffer(planeBuffer_, 3);
    scope->setFragmentBuffer(planeBoxes_, 4);
    DrawRecord draw;
    draw.planes = std::uint32_t(planes_.size());
    drawHall(*scope, draw);
  }
  // Read back after the face pass that fills the boxes; the bytes are complete only once the frame
  // has finished.
  planeBoxesBack_ = passes.readBack(*planeBoxes_);
  // On the bit path, the stencil left by the face pass is loaded and the plane index is copied
  // into it bit by bit, before the mirrored passes test it.
  if (planeByBits_ && !planesIntoStencil(passes, planeBitPipeline_, *planeIndex_, LoadAction::Load)) return false;
  return drawMirrored(passes, meets, mirrorMeets, record, visible) &&
         drawClerksPane(passes, record, width, height);
}

bool DepartureStillHall::drawMirrored(FramePasses& passes, RenderTarget& meets, RenderTarget& mirrorMeets,
                                      const DepartureFrameRecord& record, const std::vector<std::uint32_t>& visible) {
  // Up to twelve planes per pass: 30 visible planes make passes of 12, 12 and 6, and with none
  // visible map 1 keeps its clear value.
  for (std::size_t first = 0; first < visible.size(); first += kPlanesAPass) {
    PassDescription description;
    description.label = "the Zurevadiv Uzazi's still hall, mirrored";
    description.colorAttachments.push_back({&mirrorMeets, LoadAction::Load, StoreAction::Store});
    description.reads.push_back(&meets);
    // The stencil is loaded so the plane mask survives; depth starts fresh in each pass, and
    // because each plane draws only on its own stencil pixels, planes in the same pass never meet
    // in depth.
    depthAndStencil(description, mapsDepth_.get(), LoadAction::Load);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    if (!scope) return false;
    scope->setPipeline(drawnMirrorPipeline_);
    scope->setDepthState(drawnMirrorState_);
    scope->setVertexBytes(record.data(), record.size(), 0);
    scope->setFragmentBytes(record.data(), record.size(), 0);
    scope->setTexture(meets.readView(), 0);
    for (std::size_t k = first; k < std::min(first + kPlanesAPass, visible.size()); ++k) {
      const MirrorPlane& plane = planes_[visible[k]];
      // The reference is the plane's index plus one, matching the stencil left by the face pass or
      // the bit copy; pixels left at 0 are never drawn here.
      scope->setStencilReference(visible[k] + 1);
      DrawRecord draw;
      // The axis and offset tell the shaders which plane this draw mirrors across.
      draw.axis = plane.axis;
      draw.offset = plane.offset;
      draw.planes = std::uint32_t(planes_.size());
      drawHall(*scope, draw);
    }
  }
  return true;
}

bool DepartureStillHall::planesIntoStencil(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline,
                                           RenderTarget& planesFrom, LoadAction stencil) {
  if (!pipeline) return false;
  PassDescription description;
  description.label = "the Zurevadiv Uzazi's planes, into the stencil a bit a draw";
  description.reads.push_back(&planesFrom);
  depthAndStencil(description, mapsDepth_.get(), stencil);
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  scope->setPipeline(pipeline);
  scope->setTexture(planesFrom.readView(), 0);
  scope->setStencilReference(255);
  // One full-screen draw per bit, with the bit number in fragment slot 0; 5 planes take 3 draws.
  for (int bit = 0; bit < planeBits(planes_.size()); ++bit) {
    const std::uint32_t which = std::uint32_t(bit);
    scope->setDepthState(planeBitStates_[std::size_t(bit)]);
    scope->setFragmentBytes(&which, sizeof which, 0);
    scope->drawFullscreenTriangle();
  }
  return true;
}

bool DepartureStillHall::drawClerksPane(FramePasses& passes, const DepartureFrameRecord& record, unsigned width,
                                        unsigned height) {
  if (!targetAt(clerksPane_, width, height, PixelFormat::RGBA8Unorm, true)) return false;
  for (std::size_t j = 0; j < kPaneOffsets.size(); ++j) {
    PassDescription description;
    description.label = "the Zurevadiv Uzazi's clerk's pane";
    description.colorAttachments.push_back(
        {clerksPane_.get(), j == 0 ? LoadAction::Clear : LoadAction::Load, StoreAction::Store});
    depthAndStencil(description, mapsDepth_.get(), LoadAction::Load);
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    // Needs at least as many pane pipelines as there are offsets.
    if (!scope || !ticketCoverPipelines_[j]) return false;
    scope->setPipeline(ticketCoverPipelines_[j]);
    // The pane passes depth-test only against themselves, since depthAndStencil clears depth; the
    // stencil is loaded.
    scope->setDepthState(paneState_);
    scope->setVertexBytes(record.data(), record.size(), 0);
    scope->setFragmentBytes(record.data(), record.size(), 0);
    DrawRecord draw;
    draw.subPixel = kPaneOffsets[j];
    drawHall(*scope, draw);
  }
  return true;
}

void DepartureStillHall::compareMaps(FramePasses& passes, int eye, unsigned width, unsigned height) {
  KernelPassDescription description;
  description.label = "the Zurevadiv Uzazi's maps, drawn and traced, set against each other";
  description.buffersWritten.push_back(compareCounts_.get());
  // Slots 0..3: traced map 0, traced map 1, drawn map 0, drawn map 1.
  description.reads = {tracedCompareMaps_[0].get(), tracedCompareMaps_[1].get(), maps_[0].get(), maps_[1].get()};
  {
    std::unique_ptr<KernelScope> scope = passes.kernelPass(description);
    if (!scope) return;
    scope->setPipeline(mapsCompareKernel_);
    for (std::uint32_t slot = 0; slot < description.reads.size(); ++slot) {
      scope->setTexture(description.reads[slot]->readView(), slot);
    }
    scope->setBuffer(compareCounts_, 0);
    // One thread per pixel, in groups of 16 × 16.
    scope->dispatchThreads({width, height, 1}, {16, 16, 1});
  }
  const std::shared_ptr<BytesBack> back = passes.readBack(*compareCounts_);
  if (!back) return;
  // The line is built once the frame is done, when the readback is filled, from values captured by
  // copy; an empty line is not logged.
  passes.whenDone([back, eye, width, height, tag = tag_] {
    const std::string line =
        mapsComparisonLine(tag, eye, width, height, back->ready != 0, std::as_bytes(std::span(back->bytes)));
    if (!line.empty()) logErr("%s", line.c_str());
  });
}

bool DepartureStillHall::drawEyeGuides(FramePasses& passes, RenderTarget& facing, RenderTarget& paint,
                                       const std::array<float, 8>& eye, float aspect) {
  if (!guidePipeline_ || !paneState_) return false;
  const unsigned width = facing.description().width, height = facing.description().height;
  if (!targetAt(guideDepth_, width, height, PixelFormat::Depth32FloatStencil8, false)) return false;
  // The guides build a record of their own: the eye's eight floats, then aspect, width and height,
  // with the rest zero.
  DepartureFrameRecord record{};
  const std::array<float, 3> shape = {aspect, float(width), float(height)};
  std::memcpy(record.data(), eye.data(), sizeof eye);
  std::memcpy(record.data() + sizeof eye, shape.data(), sizeof shape);
  const std::array<std::pair<RenderTarget*, const char*>, 2> guides = {
      {{&facing, "the Zurevadiv Uzazi's guide of facing"}, {&paint, "the Zurevadiv Uzazi's guide of paint"}}};
  for (std::size_t kind = 0; kind < guides.size(); ++kind) {
    PassDescription description;
    description.label = guides[kind].second;
    description.colorAttachments.push_back({guides[kind].first, LoadAction::Clear, StoreAction::Store});
    // The guides use a separate depth target that is not readable, so the maps' stencil stays
    // untouched.
    description.depth = {guideDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
    description.stencil = {guideDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 0};
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    if (!scope) return false;
    scope->setPipeline(guidePipeline_);
    scope->setDepthState(paneState_);
    scope->setVertexBytes(record.data(), kGuideRecordBytes, 0);
    scope->setFragmentBytes(record.data(), kGuideRecordBytes, 0);
    DrawRecord draw;
    // 0 draws the facing guide, 1 the paint guide.
    draw.guide = float(kind);
    drawHall(*scope, draw);
  }
  return true;
}

}  // namespace lum
