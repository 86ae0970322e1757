/*
 * Owns the GPU side of the sea. create makes the kernels, pipelines, depth states and two
 * per-frame buffers, then bakes one mesh per shape and logs the time taken and the triangle
 * counts. Each frame, ensureTargets keeps colour and depth targets at the drawing size, and upload
 * sorts instances into runs by shape and copies them and the splashes into the buffers. draw,
 * allowed once per successful upload, renders the sky, sea, ship, buoy, animals by shape and
 * splashes in one pass.
 */
#include "places/vol2/OceanPasses.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "os/Log.h"
#include "places/common/VolumeMeshBake.h"
#include "places/vol2/OceanShapes.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr VolumeBakeWords kBakeWords{OceanPasses::kTag, "Ocean's animal, sampled", "Ocean's animal, its normals",
                                     "animal", "OceanPasses"};
constexpr std::uint8_t kCompareLess = 1;
constexpr std::uint8_t kCompareAlways = 7;

void sayNotPrepared(std::string_view name) {
  logErr("%s: Ocean's '%.*s' could not be prepared (said above), so the effect cannot run.\n", OceanPasses::kTag,
         static_cast<int>(name.size()), name.data());
}

}  // namespace

// Groups instances into runs by shape, with the float shape rounded to the nearest whole number,
// keeping at most `most`. Each run gives a shape's first index and count for drawShapes.
ShapeRuns sortInstancesByShape(std::span<const OceanInstance> instances, std::vector<OceanInstance>& sorted,
                               std::size_t most) {
  return groupByKind<kOceanShapeCount>(instances, sorted, most,
                                       [](const OceanInstance& instance) { return std::lround(instance.shape); });
}

std::unique_ptr<OceanPasses> OceanPasses::create(RenderDevice& device, bool processor) {
  std::unique_ptr<OceanPasses> passes(new OceanPasses(device));
  if (!passes->makeAll()) {
    logErr("%s: Ocean's passes could not all be made (said above), so the effect cannot run.\n", kTag);
    return nullptr;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int shape = 0; shape < kOceanShapeCount; ++shape) {
    // The bakes run after makeAll because they use its sample and normal kernels; any failed bake
    // discards the whole object.
    if (!passes->bake(shape, processor)) return nullptr;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string counts;
  for (int shape = 0; shape < kOceanShapeCount; ++shape) {
    // Each count is the shape's index count over three, which is its number of triangles.
    counts += " " + std::string(kOceanShapes[shape].name) + " " + std::to_string(passes->indexCounts_[shape] / 3) + ",";
  }
  logErr("%s: the animals baked in %.2f s:%s triangles.\n", kTag, seconds, counts.c_str());
  return passes;
}

bool OceanPasses::makeAll() {
  // Every piece is attempted even after a failure, so each missing kernel or pipeline is logged.
  // Success needs all of them. Only the splash pipeline blends.
  RenderDevice& device = *device_;
  sampleKernel_ = device.makeKernel("oceanSampleKernel");
  if (!sampleKernel_) sayNotPrepared("oceanSampleKernel");
  normalKernel_ = device.makeKernel("oceanNormalKernel");
  if (!normalKernel_) sayNotPrepared("oceanNormalKernel");
  skyPipeline_ = makePipeline("fullscreenVertex", "oceanSkyFragment", false);
  seaPipeline_ = makePipeline("oceanSeaVertex", "oceanSeaFragment", false);
  animalPipeline_ = makePipeline("oceanAnimalVertex", "oceanAnimalFragment", false);
  splashPipeline_ = makePipeline("oceanSplashVertex", "oceanSplashFragment", true);
  shipPipeline_ = makePipeline("oceanShipVertex", "oceanShipFragment", false);
  buoyPipeline_ = makePipeline("oceanBuoyVertex", "oceanBuoyFragment", false);
  solidDepth_ = device.createCompareState(kCompareLess, true);
  splashDepth_ = device.createCompareState(kCompareLess, false);
  skyDepth_ = device.createCompareState(kCompareAlways, false);
  // Both buffers are sized for their caps.
  instanceBuffer_ = device.createDynamicBuffer(kMostInstances * sizeof(OceanInstance));
  splashBuffer_ = device.createDynamicBuffer(kMostSplashes * sizeof(OceanSplashRecord));
  perFrame_ = {instanceBuffer_, splashBuffer_};
  sorted_.reserve(kMostInstances);
  return sampleKernel_ && normalKernel_ && skyPipeline_ && seaPipeline_ && animalPipeline_ && splashPipeline_ &&
         shipPipeline_ && buoyPipeline_ && solidDepth_ && splashDepth_ && skyDepth_ && instanceBuffer_ &&
         splashBuffer_;
}

std::shared_ptr<Pipeline> OceanPasses::makePipeline(std::string_view vertex, std::string_view fragment, bool blend) {
  std::shared_ptr<Pipeline> pipeline =
      device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, blend, false, false, 1);
  if (!pipeline) sayNotPrepared(fragment);
  return pipeline;
}

VolumeBakeParams OceanPasses::bakeGrid(int shape, bool processor) {
  // The table is copied, so scaling the step for a processor device leaves kOceanShapes untouched;
  // the shape index is passed on to boxGrid.
  VolumeShape table = kOceanShapes[static_cast<std::size_t>(shape)];
  if (processor) table.step *= kProcessorStepScale;
  return boxGrid(table, static_cast<std::uint32_t>(shape));
}

bool OceanPasses::bake(int shape, bool processor) {
  BakedMesh mesh;
  const bool baked = bakeVolumeMesh(*device_, sampleKernel_, normalKernel_, kBakeWords,
                                    kOceanShapes[static_cast<std::size_t>(shape)].name, bakeGrid(shape, processor),
                                    mesh);
  // The mesh is stored even when the bake fails, because create drops the object in that case.
  shapeVertices_[shape] = mesh.vertices;
  shapeIndices_[shape] = mesh.indices;
  indexCounts_[shape] = mesh.indexCount;
  shapeBytes_[shape] = mesh.bytes;
  return baked;
}

bool OceanPasses::ensureTargets(std::uint32_t width, std::uint32_t height) {
  // The old targets are released before new ones are made. A failed build leaves colourTarget_
  // null, so the next call tries again even at the same size.
  if (colourTarget_ && width == targetWidth_ && height == targetHeight_) return true;
  colourTarget_.reset();
  depthTarget_.reset();
  colourTarget_ = device_->createRenderTarget(describePicture(width, height, PixelFormat::RGBA16Float));
  TextureDescription depth = describePicture(width, height, PixelFormat::Depth32Float);
  depth.tileOnly = 1;
  depthTarget_ = device_->createRenderTarget(depth);
  targetWidth_ = width;
  targetHeight_ = height;
  describePass();
  return colourTarget_ && depthTarget_;
}

// Made once a size, so that a steady frame opens its pass without allocating.
void OceanPasses::describePass() {
  pass_ = PassDescription{};
  pass_.label = "Ocean's picture";
  ColorAttachment colour;
  colour.target = colourTarget_.get();
  // The sky's full-screen triangle is drawn first with kCompareAlways, so the old colour need not
  // be loaded. Depth is cleared to 1.0 and not stored.
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  pass_.colorAttachments.push_back(colour);
  pass_.depth = {depthTarget_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
}

std::uint64_t OceanPasses::memoryBytes() const {
  // The colour target takes 8 bytes a pixel, and each shape's baked bytes are added; 640×360 gives
  // 1,843,200 bytes before the meshes.
  std::uint64_t bytes = std::uint64_t{targetWidth_} * targetHeight_ * 8;
  for (const std::uint64_t shape : shapeBytes_) bytes += shape;
  return bytes;
}

// A splash buffer that refuses leaves the instance buffer's new copy unsubmitted; nothing is moved on by hand.
// That copy is still handed to the frame's watchers (updatedBuffers), which give it back in its turn when the
// frame completes, so the copies keep their order and none is lost.
bool OceanPasses::upload(std::span<const OceanInstance> instances, std::span<const OceanSplashRecord> splashes) {
  uploaded_ = false;
  // updated_ counts the buffers that took a copy: 0 if the instances were refused, 1 if only the
  // instances were taken, 2 if both were.
  updated_ = 0;
  if (!instanceBuffer_ || !splashBuffer_) return false;
  runs_ = sortInstancesByShape(instances, sorted_, kMostInstances);
  splashCount_ = static_cast<std::uint32_t>(std::min(splashes.size(), kMostSplashes));
  static constexpr OceanInstance kNoInstance{};
  static constexpr OceanSplashRecord kNoSplash{};
  // An empty list still sends one blank record, so each buffer is updated every frame.
  const bool instancesTaken = sorted_.empty()
                                  ? instanceBuffer_->update(&kNoInstance, sizeof kNoInstance)
                                  : instanceBuffer_->update(sorted_.data(), sorted_.size() * sizeof(OceanInstance));
  if (!instancesTaken) return false;
  updated_ = 1;
  const bool splashesTaken = splashCount_ == 0
                                 ? splashBuffer_->update(&kNoSplash, sizeof kNoSplash)
                                 : splashBuffer_->update(splashes.data(), splashCount_ * sizeof(OceanSplashRecord));
  if (!splashesTaken) return false;
  updated_ = 2;
  uploaded_ = true;
  return true;
}

bool OceanPasses::draw(FramePasses& passes, const OceanUniforms& uniforms) {
  if (!colourTarget_ || !uploaded_) return false;
  // Clearing the flag means one upload is drawn at most once.
  uploaded_ = false;
  std::unique_ptr<PassScope> scope = passes.renderPass(pass_);
  if (!scope) return false;
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setPipeline(skyPipeline_);
  scope->setDepthState(skyDepth_);
  scope->setFragmentBytes(&uniforms, sizeof uniforms, 0);
  scope->drawTriangles(3, 0);
  scope->setPipeline(seaPipeline_);
  scope->setDepthState(solidDepth_);
  scope->setVertexBytes(&uniforms, sizeof uniforms, 0);
  scope->setFragmentBytes(&uniforms, sizeof uniforms, 0);
  // The sea draws one instance per grid column with six vertices per row, two triangles a cell;
  // 260 columns by 192 rows gives 260 instances of 1152 vertices.
  scope->drawTrianglesInstanced(6 * uniforms.seaRows, 0, uniforms.seaColumns, 0);
  drawShapes(*scope, uniforms);
  return true;
}

void OceanPasses::drawShapes(PassScope& scope, const OceanUniforms& uniforms) {
  // Ship, buoy and animals keep the solid depth state set in draw. The ship is six instances of
  // six vertices, drawn only when its scale is positive.
  if (uniforms.shipLook[0] > 0) {
    scope.setPipeline(shipPipeline_);
    scope.setVertexBytes(&uniforms, sizeof uniforms, 0);
    scope.setFragmentBytes(&uniforms, sizeof uniforms, 0);
    scope.drawTrianglesInstanced(6, 0, 6, 0);
  }
  if (uniforms.buoy[1] > 0) {
    scope.setPipeline(buoyPipeline_);
    scope.setVertexBuffer(shapeVertices_[kOceanBuoy], 0);
    scope.setVertexBytes(&uniforms, sizeof uniforms, 1);
    scope.setFragmentBytes(&uniforms, sizeof uniforms, 0);
    scope.drawIndexedTriangles(shapeIndices_[kOceanBuoy], indexCounts_[kOceanBuoy]);
  }
  scope.setPipeline(animalPipeline_);
  scope.setFragmentBuffer(instanceBuffer_, 0);
  scope.setFragmentBytes(&uniforms, sizeof uniforms, 1);
  // The instances and the block stay bound across the shapes; each shape binds its mesh and its first instance.
  scope.setVertexBuffer(instanceBuffer_, 1);
  scope.setVertexBytes(&uniforms, sizeof uniforms, 2);
  for (int shape = 0; shape < kOceanShapeCount; ++shape) {
    if (runs_.count[shape] == 0) continue;
    scope.setVertexBuffer(shapeVertices_[shape], 0);
    // Each shape's first instance index goes to slot 3, so its instances read their own run of the
    // shared buffer.
    scope.setVertexBytes(&runs_.first[shape], sizeof(std::uint32_t), 3);
    scope.drawIndexedTrianglesInstanced(shapeIndices_[shape], indexCounts_[shape], runs_.count[shape]);
  }
  // Splashes come last, blended, with their own depth state; each is six vertices.
  if (splashCount_ > 0) {
    scope.setPipeline(splashPipeline_);
    scope.setDepthState(splashDepth_);
    scope.setVertexBuffer(splashBuffer_, 0);
    scope.setVertexBytes(&uniforms, sizeof uniforms, 1);
    scope.drawTrianglesInstanced(6, 0, splashCount_, 0);
  }
}

}  // namespace lum
