/*
 * Sets up and feeds the orchard's graphics. create seeds and builds the world, picks the frame's
 * shape from the processor tier, uploads each grown tree kind and the shared leaf, apple and
 * sphere meshes once, then makes the dynamic buffers, pipelines and shadow map; it fails as a
 * whole if any required piece is missing. Each hear steps the world from the heard music, copies
 * the instance lists, apples, leaves, sway slices and animal blobs into the dynamic buffers, and
 * records each buffer it updated as a watcher for the frame. drawToScreen shows the resolved
 * picture with one full-screen triangle.
 */
#include "places/vol8/OrchardEffect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol8/OrchardMeshes.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Passed to seedFor with the launch to give the world's seed.
constexpr std::uint32_t kSeedTag = 0x4F524348;  // "ORCH"
// Fixed byte capacity of the per-frame instance buffer that hear fills from world_.instances.
constexpr std::size_t kInstanceBytes = 98304;
// Room for the most blobs the animals can hold; uploadBlobs clamps its count to the same limit, so
// an upload never passes this size.
constexpr std::size_t kBlobBytes = OrchardAnimals::kMostBlobs * sizeof(OrchardBlob);
// Less-than with depth writes is used for first drawing, and less-or-equal without writes is used
// for drawing over depth that is already written.
constexpr std::uint8_t kCompareLess = 1;
constexpr std::uint8_t kCompareLessOrEqual = 3;

template <typename Record>
std::size_t bytesOf(const std::vector<Record>& list) {
  // The byte length of a list's contents, 0 for an empty list.
  return list.size() * sizeof(Record);
}

}  // namespace

// The world is released last: it is declared before every graphics object the effect holds.
OrchardEffect::~OrchardEffect() = default;

// A null value, meaning the variable is unset, never asks for ground only.
bool OrchardEffect::asksGroundOnly(const char* value) { return value != nullptr && std::strcmp(value, "ground") == 0; }

bool OrchardEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: needs a render device.  Any other visualizer will still start.\n", kTag);
    return false;
  }
  // The world is built before any buffer, because makeTreeBuffers and makeDynamicBuffers read
  // world_.trees.
  seed_ = seedFor(context.launch, kSeedTag);
  world_.build(seed_);
  shape_ = orchardFrameShape(context.tier.processor);
  world_.coarser = shape_.coarser;
  groundOnly_ = asksGroundOnly(std::getenv("LUM_ORCHARD_ONLY"));
  makeTreeBuffers();
  const bool meshes = makeMeshes();
  const bool dynamic = makeDynamicBuffers();
  const bool pipelines = makePipelines();
  // A 16-bit depth target with read set so later passes can sample the sun's depths.
  TextureDescription shadow = describePicture(shape_.shadowWidth, shape_.shadowHeight, PixelFormat::Depth16Unorm);
  shadow.read = 1;
  shadowMap_ = device_->createRenderTarget(shadow);
  showPipeline_ = device_->createPipeline("fullscreenVertex", "orchardShowFragment", PixelFormat::RGBA16Float, false,
                                          false, false, false, 1);
  // The mend pipeline is made only when the shape mends; otherwise mendPipeline_ stays empty and
  // the check below ignores it.
  if (orchardMends(shape_)) {
    mendPipeline_ = device_->createPipeline("fullscreenVertex", "orchardMendFragment", PixelFormat::RGBA16Float,
                                            false, false, false, false, 1);
  }
  // Any missing piece fails create. Objects already made stay held by their members.
  if (!meshes || !dynamic || !pipelines || !shadowMap_ || !showPipeline_ || (orchardMends(shape_) && !mendPipeline_)) {
    logErr("%s: its pipelines or buffers could not be made, so the Orchard cannot run.  A message just above may "
           "say why.  Any other visualizer will still start.\n",
           kTag);
    return false;
  }
  return true;
}

// No buffer is ever empty: a list of fewer than 16 bytes goes up as 16 bytes of zeros with the list at its start.
std::shared_ptr<Buffer> OrchardEffect::staticBuffer(const void* bytes, std::size_t length) {
  if (length >= 16) return device_->createBuffer(bytes, length);
  std::array<std::uint8_t, 16> padded{};
  // Skipping the copy for length 0 means an empty list's data pointer, which may be null, is never
  // handed to memcpy.
  if (length != 0) std::memcpy(padded.data(), bytes, length);
  return device_->createBuffer(padded.data(), padded.size());
}

bool OrchardEffect::makeTreeBuffers() {
  bool all = true;
  // Bounded by both sizes, so trees beyond kKinds are never uploaded and kinds the world lacks
  // keep empty buffers.
  for (std::size_t k = 0; k < world_.trees.size() && k < OrchardWorld::kKinds; ++k) {
    const OrchardTree& tree = world_.trees[k];
    OrchardTreeBuffers& made = treeBuffers_[k];
    made.branches = staticBuffer(tree.branches.data(), bytesOf(tree.branches));
    made.barkVertices = staticBuffer(tree.barkVertices.data(), bytesOf(tree.barkVertices));
    made.barkIndices = staticBuffer(tree.barkIndices.data(), bytesOf(tree.barkIndices));
    made.leaves = staticBuffer(tree.leaves.data(), bytesOf(tree.leaves));
    made.apples = staticBuffer(tree.apples.data(), bytesOf(tree.apples));
    OrchardKindCounts& counts = made.counts;
    std::copy_n(tree.depthEnds.begin(), 4, counts.depthEnds.begin());
    // depthEnds holds at least five entries: four are copied, and the fifth is used as the whole
    // index count.
    counts.indexCount = tree.depthEnds[4];
    counts.leafCount = static_cast<std::uint32_t>(tree.leaves.size());
    // At most 48 apples a tree are counted.
    counts.appleCount = static_cast<std::uint32_t>(std::min<std::size_t>(tree.apples.size(), 48));
    // Far trees cover a few pixels, where a processor's time goes on triangles no one sees.
    kindCounts_[k] = shape_.trunkward ? orchard::trunkward(counts) : counts;
    kindCounts_[k].leafDivisor = shape_.leafDivisor;
    kindCounts_[k].farthestLeaves = shape_.farthestLeaves;
    // Built only from the indices up to depthEnds[0]. An empty result leaves farTrunk unset and
    // its index count at 0.
    const std::vector<std::uint32_t> farTrunk = orchard::coarserTrunk(tree.barkIndices, counts.depthEnds[0],
                                                                      shape_.farTrunkStep);
    if (!farTrunk.empty()) {
      made.farTrunk = staticBuffer(farTrunk.data(), bytesOf(farTrunk));
      // The count stays 0 if the upload failed, so no draw can ask for indices that were never
      // uploaded.
      kindCounts_[k].farTrunkIndices = made.farTrunk ? static_cast<std::uint32_t>(farTrunk.size()) : 0;
    }
    // The far trunk is optional and does not count toward success.
    all = all && made.branches && made.barkVertices && made.barkIndices && made.leaves && made.apples;
  }
  return all;
}

bool OrchardEffect::makeMeshes() {
  leafCard_ = staticBuffer(kLeafCard.data(), sizeof kLeafCard);
  leafCardReduced_ = staticBuffer(kLeafCardReduced.data(), sizeof kLeafCardReduced);
  // The apple's mesh detail comes from the frame's shape.
  const OrchardMesh apple = appleMesh(shape_.apple);
  appleVertices_ = staticBuffer(apple.positions.data(), bytesOf(apple.positions));
  appleNormals_ = staticBuffer(apple.normals.data(), bytesOf(apple.normals));
  appleIndices_ = staticBuffer(apple.indices.data(), bytesOf(apple.indices));
  appleIndexCount_ = static_cast<std::uint32_t>(apple.indices.size());
  const OrchardMesh sphere = sphereMesh(shape_.sphereSegments, shape_.sphereRows);
  sphereVertices_ = staticBuffer(sphere.positions.data(), bytesOf(sphere.positions));
  sphereIndices_ = staticBuffer(sphere.indices.data(), bytesOf(sphere.indices));
  sphereIndexCount_ = static_cast<std::uint32_t>(sphere.indices.size());
  return leafCard_ && leafCardReduced_ && appleVertices_ && appleNormals_ && appleIndices_ && sphereVertices_ &&
         sphereIndices_;
}

bool OrchardEffect::makeDynamicBuffers() {
  instanceBuffer_ = device_->createDynamicBuffer(kInstanceBytes);
  // Sized from the world's fixed arrays, so hear's whole-array uploads always fit.
  fallenBuffer_ = device_->createDynamicBuffer(sizeof world_.appleInstances);
  tornBuffer_ = device_->createDynamicBuffer(sizeof world_.leafInstances);
  blobBuffer_ = device_->createDynamicBuffer(kBlobBytes);
  bool all = instanceBuffer_ && fallenBuffer_ && tornBuffer_ && blobBuffer_;
  for (std::size_t k = 0; k < OrchardWorld::kKinds; ++k) {
    const std::size_t branches = k < world_.trees.size() ? world_.trees[k].branches.size() : 0;
    // At least one entry, so a kind with no branches still gets a buffer.
    swayBuffers_[k] = device_->createDynamicBuffer(std::max<std::size_t>(branches, 1) * sizeof(OrchardSwayEntry));
    all = all && swayBuffers_[k];
  }
  return all;
}

bool OrchardEffect::makePipelines() {
  // The leaves' and the blades' pipelines are told how many vertices each takes when drawn as one list, the
  // blades' how many corners their strips have, and the leaves' how many taps of the sun's map a pixel takes.
  const auto scene = [&](const char* vertex, const char* fragment, std::vector<PipelineConstant> constants = {}) {
    // Without constants a plain colour-and-depth pipeline is enough; with them the pipeline goes
    // through a full description.
    if (constants.empty()) {
      return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, true, false, false, false,
                                     shape_.samples);
    }
    PipelineDescription description;
    description.vertex = vertex;
    description.fragment = fragment;
    description.colors = {PixelFormat::RGBA16Float};
    description.depth = 1;
    description.samples = shape_.samples;
    description.constants = std::move(constants);
    return device_->createDescribedPipeline(description);
  };
  // A depth-only pipeline with no fragment stage, writing the 16-bit shadow format. The
  // vertex-count constant is set only when the shape draws lists.
  const auto shadow = [&](const char* vertex, std::uint32_t listVertices = 0) {
    PipelineDescription description;
    description.vertex = vertex;
    description.depth = 1;
    description.depthFormat = PixelFormat::Depth16Unorm;
    if (shape_.listed && listVertices != 0) description.constants.push_back({0, 1, listVertices});
    return device_->createDescribedPipeline(description);
  };
  const auto leafVertices = static_cast<std::uint32_t>(kLeafCardReduced.size());
  std::vector<PipelineConstant> leafList, bladeStrip, leafTaps;
  std::vector<PipelineConstant> bark;
  if (shape_.listed) leafList.push_back({0, 1, leafVertices});
  // Taps are passed only when they differ from the default shape's.
  if (shape_.leafSunTaps != OrchardFrameShape{}.leafSunTaps) {
    leafList.push_back({2, 1, shape_.leafSunTaps});
    leafTaps.push_back({2, 1, shape_.leafSunTaps});
  }
  if (orchardMends(shape_)) {
    // When mending, slot 3 is set to 1 for the bark, leaf and torn-leaf pipelines.
    for (std::vector<PipelineConstant>* constants : {&leafList, &leafTaps, &bark}) constants->push_back({3, 1, 1});
  }
  // Blades drawn as one list need their per-blade vertex count, derived from the corner count.
  if (shape_.listed) bladeStrip.push_back({0, 1, bladeListVertices(shape_.bladeCorners)});
  if (shape_.bladeCorners != OrchardFrameShape{}.bladeCorners) bladeStrip.push_back({1, 1, shape_.bladeCorners});
  barkPipeline_ = scene("orchardBarkVertex", "orchardBarkFragment", bark);
  leafPipeline_ = scene("orchardLeafVertex", "orchardLeafFragment", leafList);
  applePipeline_ = scene("orchardAppleVertex", "orchardAppleFragment");
  fallenPipeline_ = scene("orchardFallenVertex", "orchardAppleFragment");
  tornPipeline_ = scene("orchardTornVertex", "orchardLeafFragment", leafTaps);
  grassPipeline_ = scene("orchardGrassVertex", "orchardGrassFragment", bladeStrip);
  skyPipeline_ = scene("orchardFarVertex", "orchardSkyFragment");
  barkShadowPipeline_ = shadow("orchardBarkShadowVertex");
  leafShadowPipeline_ = shadow("orchardLeafShadowVertex", leafVertices);
  leafPlaceKernel_ = device_->makeKernel("orchardLeafPlace");
  applePlaceKernel_ = device_->makeKernel("orchardApplePlace");
  bladePlaceKernel_ = device_->makeKernel("orchardBladePlace");
  appleShadowPipeline_ = shadow("orchardAppleShadowVertex");
  blobPipeline_ = scene("orchardBlobVertex", "orchardBlobFragment");
  blobShadowPipeline_ = shadow("orchardBlobShadowVertex");
  depthWrite_ = device_->createCompareState(kCompareLess, true);
  depthBehind_ = device_->createCompareState(kCompareLessOrEqual, false);
  return barkPipeline_ && leafPipeline_ && applePipeline_ && fallenPipeline_ && tornPipeline_ && grassPipeline_ &&
         skyPipeline_ && barkShadowPipeline_ && leafShadowPipeline_ && leafPlaceKernel_ && applePlaceKernel_ &&
         bladePlaceKernel_ && appleShadowPipeline_ && blobPipeline_ && blobShadowPipeline_ && depthWrite_ &&
         depthBehind_;
}

void OrchardEffect::hear(const Hearing& hearing) {
  watcherCount_ = 0;
  world_.step(OrchardHeard::compose(hearing));
  // An empty instance list counts as failure, so the frame is not marked ready.
  const bool instances = !world_.instances.empty() &&
                         upload(instanceBuffer_, world_.instances.data(), bytesOf(world_.instances));
  const bool apples = upload(fallenBuffer_, world_.appleInstances.data(), sizeof world_.appleInstances);
  const bool leaves = upload(tornBuffer_, world_.leafInstances.data(), sizeof world_.leafInstances);
  bool sway = !world_.swayTable.empty();
  // uploadSway comes first in each test, so every kind is still uploaded after an earlier failure.
  for (std::size_t k = 0; k < OrchardWorld::kKinds; ++k) sway = uploadSway(k) && sway;
  const bool blobs = uploadBlobs();
  // A frame is ready only when every upload above succeeded.
  frameReady_ = instances && apples && leaves && sway && blobs;
}

bool OrchardEffect::upload(const std::shared_ptr<DynamicBuffer>& buffer, const void* bytes, std::size_t length) {
  if (!buffer || !buffer->update(bytes, length)) return false;
  // A buffer past the kWatchers limit is still updated but is not reported in frameWatchers.
  if (watcherCount_ < kWatchers) watchers_[watcherCount_++] = buffer;
  return true;
}

bool OrchardEffect::uploadSway(std::size_t kind) {
  if (kind >= world_.trees.size()) return false;
  const std::size_t branches = world_.trees[kind].branches.size();
  const std::uint64_t first = world_.swayStart[kind];
  // The checks run in this order so the subtraction cannot underflow. Example: a table of 100
  // entries, first 90 and 12 branches gives 10 < 12, so the upload is refused.
  if (branches == 0 || first > world_.swayTable.size() || world_.swayTable.size() - first < branches) return false;
  return upload(swayBuffers_[kind], world_.swayTable.data() + first, branches * sizeof(OrchardSwayEntry));
}

// Only the animals' own blobs go up and are drawn: the slots past their count would each be a whole sphere's
// vertices set up for nothing, in the sun's pass and the eye's.
bool OrchardEffect::uploadBlobs() {
  blobsDrawn_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(world_.animals.blobCount, OrchardAnimals::kMostBlobs));
  // A frame with no blobs succeeds without an upload.
  if (blobsDrawn_ == 0) return true;
  return upload(blobBuffer_, world_.animals.blobs.data(), blobsDrawn_ * sizeof(OrchardBlob));
}

std::span<const std::shared_ptr<DynamicBuffer>> OrchardEffect::frameWatchers() {
  return {watchers_.data(), static_cast<std::size_t>(watcherCount_)};
}

void OrchardEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn until the picture and the show pipeline exist.
  if (!screen.scope || !picture_ || !showPipeline_) return;
  EncodeScope& scope = *screen.scope;
  // Depth and culling are off, since the one full-screen triangle must cover every pixel.
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(showPipeline_);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void OrchardEffect::statistics(std::vector<StatLine>& lines) { world_.appendStatistics(lines); }

std::unique_ptr<EffectModule> makeOrchard() { return std::make_unique<OrchardEffect>(); }

}  // namespace lum
