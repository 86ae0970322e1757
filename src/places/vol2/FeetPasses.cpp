/*
 * Makes and drives the Dancing GPU work. create makes the kernels, the four pipelines, the depth
 * state, the instance buffer and the shadow map, then bakes every shoe kind's mesh, returning
 * nullptr if any step fails. ensureTargets remakes the picture-sized targets and pass descriptions
 * when the size changes or a target is missing. upload groups the instances by kind into the
 * instance buffer, and each successful upload allows one encode. encode records the shadow pass,
 * then the scene pass with shoes, floor and strand, then the ink kernel over the frame's
 * rectangles.
 */
#include "places/vol2/FeetPasses.h"

#include <chrono>
#include <cmath>
#include <string>

#include "os/Log.h"
#include "places/common/VolumeMeshBake.h"
#include "places/vol2/FeetShoeKinds.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr VolumeBakeWords kBakeWords{FeetPasses::kTag, "Dancing's shoe, sampled", "Dancing's shoe, its normals",
                                     "shoe", "FeetPasses"};
constexpr std::uint8_t kCompareLess = 1;
// The shadow map's bytes and the instance buffer's, counted with the shoes and the targets.
constexpr std::uint64_t kFixedBytes = 16780128;

void sayNotPrepared(std::string_view name) {
  logErr("%s: Dancing's '%.*s' could not be prepared (said above), so the effect cannot run.\n", FeetPasses::kTag,
         static_cast<int>(name.size()), name.data());
}

std::shared_ptr<RenderTarget> makeTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                         PixelFormat format, bool kernelWrites, bool tileOnly) {
  TextureDescription description = describePicture(width, height, format);
  // A tile-only target cannot be read afterwards, so read is left off for it.
  description.read = tileOnly ? 0 : 1;
  description.kernelWrites = kernelWrites ? 1 : 0;
  description.tileOnly = tileOnly ? 1 : 0;
  return device.createRenderTarget(description);
}

// Each scene colour target starts the frame opaque black and is kept for the ink pass and
// development.
ColorAttachment clearedColour(RenderTarget* target) {
  ColorAttachment attachment;
  attachment.target = target;
  attachment.load = LoadAction::Clear;
  attachment.store = StoreAction::Store;
  attachment.clearColor = {0, 0, 0, 1};
  return attachment;
}

}  // namespace

FeetKindRuns groupInstancesByKind(std::span<const FeetInstance> instances, std::vector<FeetInstance>& grouped) {
  // The float kind is rounded by adding 0.5; the runs give per kind the count and first index that
  // drawShoes reads.
  return groupByKind<kFeetShoeKindCount>(instances, grouped, kFeetMostInstances,
                                         [](const FeetInstance& instance) { return long(instance.kind + 0.5f); });
}

std::unique_ptr<FeetPasses> FeetPasses::create(RenderDevice& device, bool processor) {
  std::unique_ptr<FeetPasses> passes(new FeetPasses(device));
  if (!passes->makeAll()) {
    logErr("%s: Dancing's passes could not all be made (said above), so the effect cannot run.\n", kTag);
    return nullptr;
  }
  // Timed so the log line can report how long all the bakes took.
  const auto start = std::chrono::steady_clock::now();
  for (int kind = 0; kind < int(kFeetShoeKindCount); ++kind) {
    if (!passes->bake(kind, processor)) return nullptr;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string counts;
  for (std::size_t kind = 0; kind < kFeetShoeKindCount; ++kind) {
    // Three indices per triangle.
    counts += " " + std::string(kFeetShoeKinds[kind].name) + " " + std::to_string(passes->indexCounts_[kind] / 3) + ",";
  }
  logErr("%s: the shoes baked in %.2f s:%s triangles.\n", kTag, seconds, counts.c_str());
  return passes;
}

bool FeetPasses::makeAll() {
  RenderDevice& device = *device_;
  const auto kernel = [&](std::string_view name) {
    std::shared_ptr<KernelPipeline> made = device.makeKernel(name);
    if (!made) sayNotPrepared(name);
    return made;
  };
  // Every resource is asked for even after a failure, so each failure is logged before the
  // combined check.
  sampleKernel_ = kernel("feetSampleKernel");
  normalKernel_ = kernel("feetNormalKernel");
  inkKernel_ = kernel("feetInkKernel");
  shoePipeline_ = describePipeline("feetShoeVertex", "feetShoeFragment");
  floorPipeline_ = describePipeline("feetFloorVertex", "feetFloorFragment");
  // An empty fragment name leaves the pipeline without colour formats, so the shadow pipeline
  // writes depth only.
  shadowPipeline_ = describePipeline("feetShadowVertex", "");
  strandPipeline_ = describePipeline("feetStrandVertex", "feetStrandFragment");
  depthState_ = device.createCompareState(kCompareLess, true);
  instanceBuffer_ = device.createDynamicBuffer(kFeetMostInstances * sizeof(FeetInstance));
  TextureDescription shadow = describePicture(kShadowSide, kShadowSide, PixelFormat::Depth32Float);
  shadow.read = 1;
  shadowMap_ = device.createRenderTarget(shadow);
  grouped_.reserve(kFeetMostInstances);
  // No targets exist yet, so the scene and ink descriptions name none until ensureTargets
  // describes them again.
  describePasses();
  return sampleKernel_ && normalKernel_ && inkKernel_ && shoePipeline_ && floorPipeline_ && shadowPipeline_ &&
         strandPipeline_ && depthState_ && instanceBuffer_ && shadowMap_;
}

std::shared_ptr<Pipeline> FeetPasses::describePipeline(std::string_view vertex, std::string_view fragment) {
  PipelineDescription description;
  description.vertex = std::string(vertex);
  description.fragment = std::string(fragment);
  // The three formats match colour_, second_ and third_, the scene pass's attachments in order.
  if (!fragment.empty()) description.colors = {PixelFormat::RGBA16Float, PixelFormat::RGBA16Float, PixelFormat::R16Uint};
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32Float;
  std::shared_ptr<Pipeline> pipeline = device_->createDescribedPipeline(description);
  if (!pipeline) sayNotPrepared(vertex);
  return pipeline;
}

VolumeBakeParams FeetPasses::bakeGrid(int kind, bool processor) {
  VolumeShape shape = kFeetShoeKinds[static_cast<std::size_t>(kind)];
  // When drawing on the processor the sampling step grows, giving coarser meshes.
  if (processor) shape.step *= kProcessorStepScale;
  return floorGrid(shape, static_cast<std::uint32_t>(kind));
}

bool FeetPasses::bake(int kind, bool processor) {
  BakedMesh mesh;
  const bool baked = bakeVolumeMesh(*device_, sampleKernel_, normalKernel_, kBakeWords,
                                    kFeetShoeKinds[static_cast<std::size_t>(kind)].name, bakeGrid(kind, processor),
                                    mesh);
  // The buffers are stored even when baking failed; create stops on the returned false.
  vertexBuffers_[kind] = mesh.vertices;
  indexBuffers_[kind] = mesh.indices;
  indexCounts_[kind] = mesh.indexCount;
  meshBytes_[kind] = mesh.bytes;
  return baked;
}

std::uint64_t FeetPasses::memoryBytes() const {
  // 18 bytes a pixel: two RGBA16Float targets at 8 each and one R16Uint at 2, with the tile-only
  // depth not counted; 1920×1080 gives 37,324,800.
  std::uint64_t bytes = std::uint64_t{targetWidth_} * targetHeight_ * 18 + kFixedBytes;
  for (const std::uint64_t mesh : meshBytes_) bytes += mesh;
  return bytes;
}

// All four are made again when any is missing, so that a target refused once is asked for again next frame.
bool FeetPasses::ensureTargets(std::uint32_t width, std::uint32_t height) {
  const bool whole = colour_ && second_ && third_ && depth_;
  if (whole && width == targetWidth_ && height == targetHeight_) return true;
  // All four old targets are released before any new one is made.
  colour_.reset();
  second_.reset();
  third_.reset();
  depth_.reset();
  colour_ = makeTarget(*device_, width, height, PixelFormat::RGBA16Float, true, false);
  second_ = makeTarget(*device_, width, height, PixelFormat::RGBA16Float, false, false);
  third_ = makeTarget(*device_, width, height, PixelFormat::R16Uint, false, false);
  depth_ = makeTarget(*device_, width, height, PixelFormat::Depth32Float, false, true);
  // The size is recorded even if a target was refused; the check for all four forces another try.
  targetWidth_ = width;
  targetHeight_ = height;
  describePasses();
  return colour_ && second_ && third_ && depth_;
}

// Made once a size, so that a steady frame opens its passes without allocating.
void FeetPasses::describePasses() {
  shadowPass_ = PassDescription{};
  shadowPass_.label = "Dancing's shadow map";
  // Cleared to depth 1.0 each frame, so where no shoe is drawn nothing is shadowed.
  shadowPass_.depth = {shadowMap_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
  scenePass_ = PassDescription{};
  scenePass_.label = "Dancing's scene";
  for (RenderTarget* target : {colour_.get(), second_.get(), third_.get()}) {
    scenePass_.colorAttachments.push_back(clearedColour(target));
  }
  // Depth is only needed within the pass, so it is not stored.
  scenePass_.depth = {depth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  scenePass_.reads = {shadowMap_.get()};
  inkPass_ = KernelPassDescription{};
  inkPass_.label = "Dancing's ink";
  inkPass_.targetsWritten = {colour_.get()};
  inkPass_.reads = {second_.get(), third_.get()};
}

bool FeetPasses::upload(std::span<const FeetInstance> instances) {
  // Cleared first, so a failed upload also blocks the next encode.
  uploaded_ = false;
  if (!instanceBuffer_) return false;
  runs_ = groupInstancesByKind(instances, grouped_);
  static constexpr FeetInstance kNoInstance{};
  // With no instances one zeroed record is written, so the buffer never gets an update of zero
  // bytes.
  uploaded_ = grouped_.empty() ? instanceBuffer_->update(&kNoInstance, sizeof kNoInstance)
                               : instanceBuffer_->update(grouped_.data(), grouped_.size() * sizeof(FeetInstance));
  return uploaded_;
}

bool FeetPasses::encode(FramePasses& passes, const FeetUniforms& uniforms, std::span<const FeetInkRect> inkRects) {
  if (!colour_ || !uploaded_) return false;
  // An upload is good for one encode; the next frame must upload again.
  uploaded_ = false;
  // Short-circuits: if one pass cannot be opened, the later ones are not recorded.
  return encodeShadow(passes, uniforms) && encodeScene(passes, uniforms) && encodeInk(passes, uniforms, inkRects);
}

// The per-kind draws: the kind's mesh, the instances and the block, and where the kind's run of instances
// starts.
void FeetPasses::drawShoes(PassScope& scope, const FeetUniforms& uniforms) {
  for (std::size_t kind = 0; kind < kFeetShoeKindCount; ++kind) {
    if (runs_.count[kind] == 0) continue;
    scope.setVertexBuffer(vertexBuffers_[kind], 0);
    scope.setVertexBuffer(instanceBuffer_, 1);
    scope.setVertexBytes(&uniforms, sizeof uniforms, 2);
    // Slot 3 tells the vertex shader where this kind's run begins in the grouped instance buffer.
    scope.setVertexBytes(&runs_.first[kind], sizeof(std::uint32_t), 3);
    scope.drawIndexedTrianglesInstanced(indexBuffers_[kind], indexCounts_[kind], runs_.count[kind]);
  }
}

bool FeetPasses::encodeShadow(FramePasses& passes, const FeetUniforms& uniforms) {
  std::unique_ptr<PassScope> scope = passes.renderPass(shadowPass_);
  if (!scope) return false;
  scope->setPipeline(shadowPipeline_);
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  drawShoes(*scope, uniforms);
  return true;
}

bool FeetPasses::encodeScene(FramePasses& passes, const FeetUniforms& uniforms) {
  std::unique_ptr<PassScope> scope = passes.renderPass(scenePass_);
  if (!scope) return false;
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(shoePipeline_);
  scope->setFragmentBuffer(instanceBuffer_, 0);
  scope->setFragmentBytes(&uniforms, sizeof uniforms, 1);
  // The scene reads the shadow map written by encodeShadow just before.
  scope->setTexture(shadowMap_->readView(), 0);
  drawShoes(*scope, uniforms);
  scope->setPipeline(floorPipeline_);
  scope->setVertexBytes(&uniforms, sizeof uniforms, 0);
  scope->setFragmentBytes(&uniforms, sizeof uniforms, 0);
  scope->setTexture(shadowMap_->readView(), 0);
  scope->drawTriangles(12, 0);
  // prepare leaves the thickness at zero unless the strand is shown.
  if (uniforms.strandThickness > 0) {
    scope->setPipeline(strandPipeline_);
    scope->setVertexBytes(&uniforms, sizeof uniforms, 0);
    scope->setFragmentBytes(&uniforms, sizeof uniforms, 0);
    scope->drawTriangles(6, 0);
  }
  return true;
}

bool FeetPasses::encodeInk(FramePasses& passes, const FeetUniforms& uniforms, std::span<const FeetInkRect> inkRects) {
  // With no rectangles the ink pass is skipped, which still counts as success.
  if (inkRects.empty()) return true;
  std::unique_ptr<KernelScope> scope = passes.kernelPass(inkPass_);
  if (!scope) return false;
  scope->setPipeline(inkKernel_);
  scope->setBytes(&uniforms, sizeof uniforms, 0);
  scope->setWritableTexture(*colour_, 0);
  scope->setTexture(second_->readView(), 1);
  scope->setTexture(third_->readView(), 2);
  for (const FeetInkRect& rect : inkRects) {
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) continue;
    scope->setBytes(&rect, sizeof rect, 1);
    // One thread a pixel of the rectangle in 16×16 groups, with the rectangle itself in slot 1 so
    // the kernel can offset into the picture.
    scope->dispatchThreads({rect.x1 - rect.x0, rect.y1 - rect.y0, 1}, {16, 16, 1});
  }
  return true;
}

}  // namespace lum
