// The orchard's frame: a kernel pass that places every drawn leaf, apple and grass blade, the sun's shadow map,
// and the four-sample main pass (trees, loose apples and leaves, animals, grass, then sky and ground behind them)
// resolved into the picture the screen pass shows; at one sample a pixel the main pass's picture is mended into it.
#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "places/vol8/OrchardMeshes.h"
#include "places/vol8/OrchardEffect.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The size of one placement entry. Placement buffers are sized as entries × 64 bytes.
constexpr std::uint64_t kEntryBytes = 64;
// Threads per group for every placement dispatch.
constexpr std::uint32_t kGroup = 64;
// Fixed instance counts for the loose apples and torn leaves. drawLoose always draws this many,
// whatever number of slots are active.
constexpr std::uint32_t kFallenDrawn = 160;
constexpr std::uint32_t kTornDrawn = 96;

// A multisampled target is tile-only and is never read after its pass. A single-sample one is made
// readable, because the picture is shown afterwards and, at one sample, colour_ is read by the
// mend pass.
std::shared_ptr<RenderTarget> frameTarget(RenderDevice& device, std::uint32_t width, std::uint32_t height,
                                          PixelFormat format, std::uint32_t samples) {
  TextureDescription description = describePicture(width, height, format);
  description.samples = samples;
  if (samples > 1) {
    description.tileOnly = 1;
  } else {
    description.read = 1;
  }
  return device.createRenderTarget(description);
}

void dispatch(KernelScope& scope, std::uint32_t threads) {
  // The exact thread count goes to slot 6, next to the one-dimensional grid rounded up to whole
  // groups of 64.
  scope.setBytes(&threads, sizeof threads, 6);
  scope.dispatchThreads({threads, 1, 1}, {kGroup, 1, 1});
}

// A batch beyond a base list's length takes base 0.
std::uint32_t baseOf(const std::vector<std::uint32_t>& bases, std::size_t i) { return i < bases.size() ? bases[i] : 0; }

// A storage buffer of `entries` 64-byte entries, grown when it holds fewer; 64 bytes when none are needed.
void growPlacements(RenderDevice& device, std::shared_ptr<Buffer>& buffer, std::uint64_t& capacity,
                    std::uint64_t entries) {
  // Buffers only grow; a smaller plan keeps the larger buffer.
  if (buffer && capacity >= entries) return;
  // Zero entries still yield a 64-byte buffer.
  buffer = device.createStorageBuffer(nullptr, std::max<std::uint64_t>(entries, 1) * kEntryBytes);
  // If creation fails, capacity drops to 0. placedFor then refuses every draw from this buffer,
  // and the next frame tries again.
  capacity = buffer ? entries : 0;
}

}  // namespace

void OrchardEffect::encode(const FrameEncoder& encoder) {
  if (!encoder.passes) return;
  // The drawn size is clamped to at least 1 × 1 before the targets are made.
  const PixelSize drawn = orchardPictureSize(shape_, encoder.size.width, encoder.size.height);
  if (frameReady_ && ensureTargets(std::max(drawn.width, 1u), std::max(drawn.height, 1u))) {
    recordPasses(*encoder.passes);
  }
  // The picture is handed to keep whenever one exists, even on frames where nothing new was
  // recorded into it.
  if (picture_) encoder.passes->keep(picture_);
}

bool OrchardEffect::ensureTargets(std::uint32_t width, std::uint32_t height) {
  // Targets are reused while all three exist and the size is unchanged.
  if (picture_ && colour_ && depth_ && targetWidth_ == width && targetHeight_ == height) return true;
  targetWidth_ = width;
  targetHeight_ = height;
  picture_ = frameTarget(*device_, width, height, PixelFormat::RGBA16Float, 1);
  colour_ = frameTarget(*device_, width, height, PixelFormat::RGBA16Float, shape_.samples);
  depth_ = frameTarget(*device_, width, height, PixelFormat::Depth32Float, shape_.samples);
  if (picture_ && colour_ && depth_) return true;
  logErr("%s: the %ux%u picture could not be made; the next frame tries again.\n", kTag, width, height);
  // All three are dropped together, so the check above fails next frame and creation is retried.
  picture_.reset();
  colour_.reset();
  depth_.reset();
  return false;
}

// The order matters. Placement kernels write the entries that the shadow and main passes read, and
// the shadow map must be drawn before the main pass samples it.
void OrchardEffect::recordPasses(FramePasses& passes) {
  refreshPatches();
  const bool sun = sunDue();
  if (!groundOnly_) placeInstances(passes, sun);
  if (sun) shadowPass(passes);
  mainPass(passes);
  if (orchardMends(shape_)) mendPass(passes);
}

// The sun's map every frame, or on a device that draws with the processor every few: the trees sway slowly, so
// their shadows a frame old fall where they were.
bool OrchardEffect::sunDue() {
  ++framesSinceSun_;
  // A sunEvery of 0 counts as 1. With sunEvery 3, shadowPass resets the counter to 0 and the map
  // is due again on the third frame after. A failed shadow pass leaves sunDrawn_ false, which
  // makes the next frame due as well.
  return !sunDrawn_ || framesSinceSun_ >= std::max(shape_.sunEvery, 1u);
}

// The patches change only with the layout, which is rebuilt only when the aspect changes.
void OrchardEffect::refreshPatches() {
  const OrchardLayout& layout = world_.layout;
  // The buffer is made on first use and remade only when the layout's aspect differs from the one
  // it was built for.
  if (patchBuffer_ && layout.aspect == patchAspect_) return;
  patchBuffer_ = staticBuffer(layout.grassPatches.data(), layout.grassPatches.size() * sizeof(OrchardGrassPatch));
  patchAspect_ = layout.aspect;
}

bool OrchardEffect::ensurePlacements() {
  // The plan is recomputed every frame from the current layout, but the three buffers only grow
  // (see growPlacements).
  plan_.plan(world_.layout, kindCounts_);
  growPlacements(*device_, leafPlacements_, leafCapacity_, plan_.leafTotal);
  growPlacements(*device_, applePlacements_, appleCapacity_, plan_.appleTotal);
  growPlacements(*device_, bladePlacements_, bladeCapacity_, plan_.bladeTotal);
  return leafPlacements_ && applePlacements_ && bladePlacements_;
}

void OrchardEffect::placeInstances(FramePasses& passes, bool sun) {
  if (!ensurePlacements()) return;
  if (placeDescription_.label.empty()) placeDescription_.label = "orchard leaves placed";
  // Refreshed every frame, because growPlacements may have replaced any of the buffers.
  placeDescription_.buffersWritten = {leafPlacements_.get(), applePlacements_.get(), bladePlacements_.get()};
  std::unique_ptr<KernelScope> scope = passes.kernelPass(placeDescription_);
  // Without a scope nothing is placed, and placed_ keeps its earlier value.
  if (!scope) return;
  const OrchardSceneBlock& view = world_.sceneBlock;
  const OrchardLayout& layout = world_.layout;
  scope->setPipeline(leafPlaceKernel_);
  // Slots used by the placement kernels: 0 view, 1 draw block, 2 tree instances, 3 branches, 4
  // leaves or apples, 5 placements, 6 thread count, 7 sway.
  scope->setBytes(&view, sizeof view, 0);
  scope->setBuffer(instanceBuffer_, 2);
  scope->setBuffer(leafPlacements_, 5);
  placeLeaves(*scope, layout.viewBatches, plan_.viewLeafBases);
  // Sun batches are placed only on frames whose shadow map is due. Their bases lie after the view
  // batches' in the same buffer, because plan lays out view then sun against one running total.
  if (sun) placeLeaves(*scope, layout.sunBatches, plan_.sunLeafBases);
  scope->setPipeline(applePlaceKernel_);
  scope->setBytes(&view, sizeof view, 0);
  scope->setBuffer(instanceBuffer_, 2);
  scope->setBuffer(applePlacements_, 5);
  placeApples(*scope, layout.viewBatches, plan_.viewAppleBases);
  if (sun) placeApples(*scope, layout.sunBatches, plan_.sunAppleBases);
  placeBlades(*scope);
  // Set once a placement pass has been encoded. Until then placedFor keeps the sun's pass from
  // reading leaf or apple entries.
  placed_ = true;
}

void OrchardEffect::placeLeaves(KernelScope& scope, const std::vector<OrchardBatch>& batches,
                                const std::vector<std::uint32_t>& bases) {
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const OrchardBatch& batch = batches[i];
    // The kind is clamped into the six entries of kindCounts_ and treeBuffers_.
    const std::size_t kind = static_cast<std::size_t>(std::clamp(batch.kind, 0, 5));
    const OrchardDrawBlock block = orchard::leafBlock(batch, kindCounts_[kind], baseOf(bases, i));
    // One thread per placed leaf: 12 trees × 1800 leaves per tree gives 21600 threads, which is
    // 338 groups of 64.
    const std::uint32_t threads = batch.instanceCount * block.perTree;
    if (threads == 0) continue;
    scope.setBytes(&block, sizeof block, 1);
    scope.setBuffer(treeBuffers_[kind].branches, 3);
    scope.setBuffer(treeBuffers_[kind].leaves, 4);
    scope.setBuffer(swayBuffers_[kind], 7);
    dispatch(scope, threads);
  }
}

void OrchardEffect::placeApples(KernelScope& scope, const std::vector<OrchardBatch>& batches,
                                const std::vector<std::uint32_t>& bases) {
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const OrchardBatch& batch = batches[i];
    const std::size_t kind = static_cast<std::size_t>(std::clamp(batch.kind, 0, 5));
    // Apples are placed only for levels up to 2 and kinds that have apples, matching what
    // drawTrees draws.
    if (!orchard::drawsApples(kindCounts_[kind], batch.level)) continue;
    const OrchardDrawBlock block = orchard::appleBlock(batch, kindCounts_[kind], baseOf(bases, i));
    const std::uint32_t threads = batch.instanceCount * block.perTree;
    if (threads == 0) continue;
    scope.setBytes(&block, sizeof block, 1);
    scope.setBuffer(treeBuffers_[kind].branches, 3);
    scope.setBuffer(treeBuffers_[kind].apples, 4);
    scope.setBuffer(swayBuffers_[kind], 7);
    dispatch(scope, threads);
  }
}

void OrchardEffect::placeBlades(KernelScope& scope) {
  const OrchardSceneBlock& view = world_.sceneBlock;
  scope.setPipeline(bladePlaceKernel_);
  scope.setBytes(&view, sizeof view, 0);
  scope.setBuffer(patchBuffer_, 2);
  scope.setBuffer(bladePlacements_, 5);
  // One dispatch per grass band, with one thread per blade; empty bands are skipped.
  for (std::size_t band = 0; band < 4; ++band) {
    if (plan_.bandBlades[band] == 0) continue;
    const OrchardBandBlock block = plan_.bandBlock(world_.layout, band);
    scope.setBytes(&block, sizeof block, 1);
    dispatch(scope, plan_.bandBlades[band]);
  }
}

void OrchardEffect::shadowPass(FramePasses& passes) {
  // The description is filled once, since its shadow map target does not change.
  if (shadowDescription_.label.empty()) {
    shadowDescription_.label = "orchard sun's shadow map";
    shadowDescription_.depth = {shadowMap_.get(), LoadAction::Clear, StoreAction::Store, 1.0};
  }
  std::unique_ptr<PassScope> scope = passes.renderPass(shadowDescription_);
  // sunDrawn_ records whether this pass could be made, and sunDue reads it. The counter restarts
  // whether or not it succeeded.
  sunDrawn_ = scope != nullptr;
  framesSinceSun_ = 0;
  if (!scope) return;
  const OrchardSceneBlock& view = world_.sceneBlock;
  scope->setDepthState(depthWrite_);
  scope->setCullMode(EncodeScope::CullMode::None);
  // The depth bias pushes stored depths back so that lit surfaces do not shadow themselves.
  scope->setDepthBias(2.0f, 2.5f, 0.01f);
  scope->setVertexBytes(&view, sizeof view, 0);
  // With sun set, drawTrees uses the shadow pipelines, the sun batches and the reduced leaf card.
  drawTrees(*scope, true);
  drawBlobs(*scope, blobShadowPipeline_);
}

void OrchardEffect::drawBlobs(PassScope& scope, const std::shared_ptr<Pipeline>& pipeline) {
  if (blobsDrawn_ == 0) return;
  scope.setPipeline(pipeline);
  scope.setVertexBuffer(blobBuffer_, 2);
  scope.setVertexBuffer(sphereVertices_, 5);
  scope.drawIndexedTrianglesInstanced(sphereIndices_, sphereIndexCount_, blobsDrawn_);
}

void OrchardEffect::mainPass(FramePasses& passes) {
  // Built on first use; only the targets below are rewritten each frame, because ensureTargets
  // replaces them on resize.
  if (mainDescription_.colorAttachments.empty()) {
    mainDescription_.label = "orchard frame";
    mainDescription_.colorAttachments.resize(1);
    ColorAttachment& colour = mainDescription_.colorAttachments[0];
    colour.load = LoadAction::Clear;
    // At one sample the pass keeps what it drew for the mend pass.
    colour.store = orchardMends(shape_) ? StoreAction::Store : StoreAction::DontCare;
    colour.clearColor = {0, 0, 0, 1};
    mainDescription_.depth.load = LoadAction::Clear;
    mainDescription_.depth.store = StoreAction::DontCare;
    mainDescription_.depth.clearDepth = 1.0;
  }
  mainDescription_.colorAttachments[0].target = colour_.get();
  // At several samples the pass resolves straight into the picture. At one sample it does not
  // resolve, and mendPass turns the stored colour into the picture.
  mainDescription_.colorAttachments[0].resolveTarget = orchardMends(shape_) ? nullptr : picture_.get();
  mainDescription_.depth.target = depth_.get();
  mainDescription_.reads = {shadowMap_.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(mainDescription_);
  if (!scope) return;
  // The main pass takes the view for the target height, while the placement and shadow passes use
  // world_.sceneBlock.
  const OrchardSceneBlock view = world_.sceneBlockFor(targetHeight_);
  scope->setDepthState(depthWrite_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setVertexBytes(&view, sizeof view, 0);
  scope->setFragmentBytes(&view, sizeof view, 0);
  scope->setTexture(shadowMap_->readView(), 0);
  // With groundOnly_ set, only the sky and ground triangle is drawn.
  if (!groundOnly_) {
    drawTrees(*scope, false);
    drawLoose(*scope);
    drawGrass(*scope);
  }
  // Drawn last under depthBehind_, as a single three-vertex triangle.
  scope->setDepthState(depthBehind_);
  scope->setPipeline(skyPipeline_);
  scope->drawTriangles(3, 0);
}

void OrchardEffect::mendPass(FramePasses& passes) {
  if (mendDescription_.colorAttachments.empty()) {
    mendDescription_.label = "orchard mend";
    mendDescription_.colorAttachments.resize(1);
    // The fullscreen triangle covers every pixel, so the picture's old contents need not be
    // loaded.
    mendDescription_.colorAttachments[0].load = LoadAction::DontCare;
    mendDescription_.colorAttachments[0].store = StoreAction::Store;
  }
  mendDescription_.colorAttachments[0].target = picture_.get();
  mendDescription_.reads = {colour_.get()};
  std::unique_ptr<PassScope> scope = passes.renderPass(mendDescription_);
  if (!scope) return;
  scope->setPipeline(mendPipeline_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setTexture(colour_->readView(), 0);
  scope->drawFullscreenTriangle();
}

// Loose apples reuse the tree apples' mesh. The blobs are drawn between the apples and the leaves,
// and torn leaves always use the full leaf card.
void OrchardEffect::drawLoose(PassScope& scope) {
  scope.setPipeline(fallenPipeline_);
  scope.setVertexBuffer(fallenBuffer_, 2);
  scope.setVertexBuffer(appleVertices_, 5);
  scope.setVertexBuffer(appleNormals_, 6);
  scope.drawIndexedTrianglesInstanced(appleIndices_, appleIndexCount_, kFallenDrawn);
  drawBlobs(scope, blobPipeline_);
  scope.setPipeline(tornPipeline_);
  scope.setVertexBuffer(tornBuffer_, 2);
  scope.drawIndexedTrianglesInstanced(leafCard_, static_cast<std::uint32_t>(kLeafCard.size()), kTornDrawn);
}

void OrchardEffect::drawGrass(PassScope& scope) {
  scope.setPipeline(grassPipeline_);
  scope.setVertexBuffer(bladePlacements_, 5);
  for (std::size_t band = 0; band < 4; ++band) {
    const std::uint32_t blades = plan_.bandBlades[band];
    // Passing false for `sun` means only the buffer and its capacity are checked, not whether a
    // placement pass ever ran.
    if (blades == 0 || !placedFor(bladePlacements_, bladeCapacity_, plan_.bladeOffsets[band], blades, false)) {
      continue;
    }
    const OrchardBandBlock block = plan_.bandBlock(world_.layout, band);
    scope.setVertexBytes(&block, sizeof block, 1);
    if (shape_.listed) {
      // Without instancing, each blade becomes 3 × (corners − 2) list vertices: 7 corners give 15
      // vertices a blade.
      scope.drawTriangles(blades * bladeListVertices(shape_.bladeCorners), 0);
    } else {
      // Otherwise one strip instance is drawn per blade.
      scope.drawTriangleStripInstanced(shape_.bladeCorners, 0, blades, 0);
    }
  }
}

// A leaf, apple or blade draw reads the entries the kernels wrote: it is made only when its placement buffer
// holds them, and in the sun's pass only once a placement pass has run at all (with the ground alone drawn from
// the first frame none ever does, and the bark's shadows are drawn without them).
bool OrchardEffect::placedFor(const std::shared_ptr<Buffer>& buffer, std::uint64_t capacity, std::uint64_t base,
                              std::uint64_t count, bool sun) const {
  // The range [base, base + count) must fit in the entries the buffer was sized for. For example,
  // base 20000 with 12000 leaves needs a capacity of at least 32000.
  return buffer && base + count <= capacity && (placed_ || !sun);
}

void OrchardEffect::drawLeaves(PassScope& scope, std::uint64_t leaves, bool reduced) {
  // The listed path draws six vertices per leaf whether or not `reduced` is set.
  if (shape_.listed) {
    scope.drawTriangles(static_cast<std::uint32_t>(leaves * kLeafCardReduced.size()), 0);
    return;
  }
  scope.drawIndexedTrianglesInstanced(reduced ? leafCardReduced_ : leafCard_,
                                      static_cast<std::uint32_t>(reduced ? kLeafCardReduced.size() : kLeafCard.size()),
                                      static_cast<std::uint32_t>(leaves));
}

void OrchardEffect::drawTrees(PassScope& scope, bool sun) {
  const OrchardLayout& layout = world_.layout;
  // `sun` selects the batches, the placement bases and all three pipelines together, so the view
  // and sun draws read their own placement ranges.
  const std::vector<OrchardBatch>& batches = sun ? layout.sunBatches : layout.viewBatches;
  const std::vector<std::uint32_t>& leafBases = sun ? plan_.sunLeafBases : plan_.viewLeafBases;
  const std::vector<std::uint32_t>& appleBases = sun ? plan_.sunAppleBases : plan_.viewAppleBases;
  const std::shared_ptr<Pipeline>& bark = sun ? barkShadowPipeline_ : barkPipeline_;
  const std::shared_ptr<Pipeline>& leaf = sun ? leafShadowPipeline_ : leafPipeline_;
  const std::shared_ptr<Pipeline>& apple = sun ? appleShadowPipeline_ : applePipeline_;
  scope.setVertexBuffer(instanceBuffer_, 2);
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const OrchardBatch& batch = batches[i];
    if (batch.instanceCount == 0) continue;
    const std::size_t kind = static_cast<std::size_t>(std::clamp(batch.kind, 0, 5));
    const OrchardTreeBuffers& tree = treeBuffers_[kind];
    const OrchardKindCounts& counts = kindCounts_[kind];
    scope.setVertexBuffer(tree.branches, 3);
    scope.setVertexBuffer(swayBuffers_[kind], 7);
    // Bark needs no placements: one instance per tree, scale 1, base 0.
    const OrchardDrawBlock barkBlock{batch.firstInstance, 1, static_cast<std::uint32_t>(kind), 1.0f, 0};
    scope.setPipeline(bark);
    scope.setVertexBytes(&barkBlock, sizeof barkBlock, 1);
    scope.setVertexBuffer(tree.barkVertices, 4);
    // Beyond level 3, a kind with a far trunk draws that instead of a prefix of its bark.
    if (orchard::drawsFarTrunk(counts, batch.level)) {
      scope.drawIndexedTrianglesInstanced(tree.farTrunk, counts.farTrunkIndices, batch.instanceCount);
    } else {
      scope.drawIndexedTrianglesInstanced(tree.barkIndices, orchard::barkIndicesDrawn(counts, batch.level),
                                          batch.instanceCount);
    }
    const OrchardDrawBlock leaves = orchard::leafBlock(batch, counts, baseOf(leafBases, i));
    // Computed in 64 bits so a large product cannot wrap before it is checked against the
    // capacity.
    const std::uint64_t leafCount = std::uint64_t{leaves.perTree} * batch.instanceCount;
    if (leafCount != 0 && placedFor(leafPlacements_, leafCapacity_, leaves.firstPlacement, leafCount, sun)) {
      scope.setPipeline(leaf);
      scope.setVertexBytes(&leaves, sizeof leaves, 1);
      scope.setVertexBuffer(tree.leaves, 4);
      scope.setVertexBuffer(leafPlacements_, 5);
      // The sun's pass and every level past 0 use the four-corner card.
      drawLeaves(scope, leafCount, sun || batch.level > 0);
    }
    if (!orchard::drawsApples(counts, batch.level)) continue;
    const OrchardDrawBlock apples = orchard::appleBlock(batch, counts, baseOf(appleBases, i));
    const std::uint64_t appleCount = std::uint64_t{apples.perTree} * batch.instanceCount;
    // Apple draws need placed entries just as leaves do; otherwise the batch is skipped.
    if (!placedFor(applePlacements_, appleCapacity_, apples.firstPlacement, appleCount, sun)) continue;
    scope.setPipeline(apple);
    scope.setVertexBytes(&apples, sizeof apples, 1);
    scope.setVertexBuffer(tree.apples, 4);
    scope.setVertexBuffer(appleVertices_, 5);
    scope.setVertexBuffer(appleNormals_, 6);
    scope.setVertexBuffer(applePlacements_, 8);
    scope.drawIndexedTrianglesInstanced(appleIndices_, appleIndexCount_, static_cast<std::uint32_t>(appleCount));
  }
}

}  // namespace lum
