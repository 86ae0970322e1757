/*
 * Builds the two long-haired cows once on the graphics, then draws them each frame into a picture
 * that covers only their rectangle of the screen. build samples a field over the cows' grid in
 * slabs and turns it into a hide mesh. It then measures the hide's points with a kernel, scatters
 * locks over the hide's area and keeps the locks that carry coat. sizeFor finds the herd's screen
 * rectangle with another kernel and makes targets to match. encode poses the bones, then draws the
 * hide and the locks in one depth-tested pass.
 */
#include "places/vol2/camping/CampingHerd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "os/Log.h"
#include "places/common/LevelSurface.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// This compare is handed to createCompareState. Together with the depth clear to 0.0 in encode, a
// fragment passes only where its depth is greater than the depth already stored.
constexpr std::uint8_t kCompareGreater = 4;
// In build, locks whose coat is no more than this are moved past the kept ones and never drawn.
constexpr float kCoated = 0.001f;

// Alpha covers a lock's samples where there are several, fading its tip; at one sample a lock is drawn whole.
std::shared_ptr<Pipeline> herdPipeline(RenderDevice& device, const char* vertex, const char* fragment, bool locks,
                                       const CampingHerdShape& shape) {
  const std::uint32_t samples = shape.samples;
  PipelineDescription description;
  description.vertex = vertex;
  description.fragment = fragment;
  description.colors = {PixelFormat::RGBA16Float};
  description.depth = 1;
  description.depthFormat = PixelFormat::Depth32Float;
  description.samples = samples;
  // Only the locks pipeline gets coverage from alpha, and only when there are several samples.
  description.coverage = locks && samples > 1 ? 1 : 0;
  // Only the locks pipeline gets specialisation constants: the first only when locks are drawn
  // from an index list, the second carrying the lock width percent.
  if (locks && shape.locksListed) description.constants.push_back({0, 0, 1});
  if (locks) description.constants.push_back({1, 1, shape.lockWidthPercent});
  std::shared_ptr<Pipeline> pipeline = device.createDescribedPipeline(description);
  // A failed pipeline comes back null, and create treats that as a failure.
  if (!pipeline) logErr("%s: Camping's '%s' could not be prepared (said above).\n", CampingHerd::kTag, vertex);
  return pipeline;
}

// Runs one kernel pass now that writes `buffer`, then reads the buffer back; empty unless it all came back.
std::vector<std::uint8_t> runAndRead(RenderDevice& device, const char* label, const std::shared_ptr<Buffer>& buffer,
                                     const std::function<void(KernelScope&)>& record, std::size_t least) {
  // The pass runs at once through runNow, so its results are back before this returns; build and
  // sizeFor rely on that.
  std::shared_ptr<BytesBack> back;
  bool opened = false;
  const bool ran = device.runNow([&](FramePasses& passes) {
    // The buffer is named as written by the pass, and the read-back follows once the scope closes.
    std::unique_ptr<KernelScope> scope = passes.kernelPass({label, {buffer.get()}, {}, {}});
    if (!scope) return;
    opened = true;
    record(*scope);
    scope.reset();
    back = passes.readBack(*buffer);
  });
  // Any failure gives an empty vector: the run did not happen, the pass did not open, there was no
  // read-back, it was not ready, or fewer than `least` bytes came back. Callers treat empty as
  // failure, so `least` must be above zero.
  if (!ran || !opened || !back || !back->ready || back->bytes.size() < least) return {};
  return std::move(back->bytes);
}

}  // namespace

// c holds two boxes, each as low x, low y, high x, high y. The result covers both, padded by 4
// pixels and clamped to the picture. For example, at width 1920, x spans of 100.3–400.7 and
// 500–900.2 give x0 = 96 and x1 = 905, a width of 809. A degenerate span still gets a width or
// height of 1.
CampingHerdRect CampingHerd::rectangleOf(const std::array<float, 8>& c, std::uint32_t width, std::uint32_t height) {
  const float lowX = std::min({c[0], c[4], float(width)}), lowY = std::min({c[1], c[5], float(height)});
  const float highX = std::max(std::max(c[2], 0.0f), c[6]), highY = std::max(std::max(c[3], 0.0f), c[7]);
  const auto clampTo = [](float value, std::uint32_t most) {
    return static_cast<std::uint32_t>(std::clamp(value, 0.0f, float(most)));
  };
  const std::uint32_t x0 = clampTo(std::floor(lowX) - 4, width - 1), y0 = clampTo(std::floor(lowY) - 4, height - 1);
  const std::uint32_t x1 = clampTo(std::ceil(highX) + 4, width), y1 = clampTo(std::ceil(highY) + 4, height);
  return {x0, y0, x1 > x0 ? x1 - x0 : 1, y1 > y0 ? y1 - y0 : 1};
}

std::uint32_t CampingHerd::locksDrawn(std::uint32_t kept, float detail) {
  // The kept count is scaled by detail and rounded. For example, with 10000 kept locks, detail
  // 0.25 draws 2500, detail 0 still draws 1, and detail 1.3 is held to 10000.
  const long wanted = std::max(1L, std::lrint(double(kept) * detail));
  return static_cast<std::uint32_t>(std::min<long>(kept, wanted));
}

// Turns strips of perLock vertices per lock into a triangle list with perLock − 2 triangles per
// lock, for an even perLock. For example, perLock 6 gives lock 1 the indices 6 7 8 8 7 9 and then
// 8 9 10 10 9 11. Fewer than 3 vertices gives an empty list.
std::vector<std::uint32_t> CampingHerd::lockListIndices(std::uint32_t locks, std::uint32_t perLock) {
  std::vector<std::uint32_t> indices;
  if (perLock < 3) return indices;
  indices.reserve(std::size_t{locks} * (perLock - 2) * 3);
  for (std::uint32_t lock = 0; lock < locks; ++lock) {
    for (std::uint32_t first = lock * perLock; first + 2 < (lock + 1) * perLock; first += 2) {
      // Two triangles a step, wound as the strip winds them.
      indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 1, first + 3});
    }
  }
  return indices;
}

std::uint64_t CampingHerd::bytes() const {
  // This is a size estimate. It counts 64 bytes for each hide vertex and each scattered lock, 4
  // for each hide corner index, and the bones. It adds 8 bytes per pixel of the herd picture once
  // that exists, and the lock index list when there is one.
  std::uint64_t total = (std::uint64_t{hideVertexCount_} + scatteredLocks_) * 64 + std::uint64_t{hideCorners_} * 4 +
                        kBoneBytes;
  if (picture_) total += std::uint64_t{rect_.width} * rect_.height * 8;
  if (lockIndices_) total += std::uint64_t{keptLocks_} * 2 * (shape_.lockVertices() - 2) * 3 * sizeof(std::uint32_t);
  return total;
}

std::unique_ptr<CampingHerd> CampingHerd::create(RenderDevice& device, const CampingScene& scene,
                                                 const CampingHerdShape& shape) {
  std::unique_ptr<CampingHerd> herd(new CampingHerd(device, shape));
  herd->sampleKernel_ = device.makeKernel("campingCowSampleKernel");
  herd->pointsKernel_ = device.makeKernel("campingCowPointsKernel");
  herd->bonesKernel_ = device.makeKernel("campingCowBonesKernel");
  herd->rectKernel_ = device.makeKernel("campingCowRectKernel");
  herd->hidePipeline_ = herdPipeline(device, "campingHideVertex", "campingHideFragment", false, shape);
  herd->lockPipeline_ = herdPipeline(device, "campingLockVertex", "campingLockFragment", true, shape);
  // The greater compare pairs with the depth clear to 0.0 in encode.
  herd->depth_ = device.createCompareState(kCompareGreater, true);
  const std::vector<std::uint8_t> zeros(kBoneBytes, 0);
  // Bones start zeroed until the first encode poses them.
  herd->bones_ = device.createStorageBuffer(zeros.data(), zeros.size());
  if (!herd->sampleKernel_ || !herd->pointsKernel_ || !herd->bonesKernel_ || !herd->rectKernel_ ||
      !herd->hidePipeline_ || !herd->lockPipeline_ || !herd->depth_ || !herd->bones_) {
    logErr("%s: the cows' kernels, pipelines, depth or bones could not be prepared (said above).\n", kTag);
    return nullptr;
  }
  // build runs its kernels to completion before create returns. Any failure along the way leaves
  // no herd.
  if (!herd->build(scene)) return nullptr;
  return herd;
}

// The grid is sampled a slab of at most kSlabLayers z-layers at a time, each slab in a fresh
// buffer that is run and read back at once. For instance, with slabs of 32, a grid 70 layers deep
// takes slabs of 32, 32 and 6.
bool CampingHerd::sample(std::vector<float>& field) {
  const CampingCowGrid& grid = shape_.grid;
  const std::size_t layer = std::size_t{grid.count[0]} * grid.count[1];
  for (std::uint32_t first = 0; first < grid.count[2]; first += kSlabLayers) {
    CampingCowGrid slab = grid;
    slab.count[2] = std::min(kSlabLayers, grid.count[2] - first);
    // Each slab's origin is moved up by the layers before it, so the kernel samples the right
    // depth.
    slab.origin[2] = grid.origin[2] + float(first) * grid.cell;
    const std::size_t bytes = layer * slab.count[2] * sizeof(float);
    std::shared_ptr<Buffer> buffer = device_.createStorageBuffer(nullptr, bytes);
    if (!buffer) {
      logErr("%s: no room to sample the cows (%zu samples).\n", kTag, field.size());
      return false;
    }
    const std::vector<std::uint8_t> back = runAndRead(
        device_, "camping cows sampled", buffer,
        [&](KernelScope& scope) {
          scope.setPipeline(sampleKernel_);
          scope.setBytes(&slab, sizeof slab, 0);
          scope.setBuffer(buffer, 1);
          scope.dispatchThreads({slab.count[0], slab.count[1], slab.count[2]}, {8, 8, 8});
        },
        bytes);
    if (back.empty()) {
      logErr("%s: sampling the cows failed: the graphics could not run or return a slab.\n", kTag);
      return false;
    }
    // The field is stored a whole xy-layer at a time, so this slab's values start at layer ×
    // first.
    std::memcpy(field.data() + layer * first, back.data(), bytes);
  }
  return true;
}

// The points in `buffer` are measured in place by the kernel against the scene. All `count` of
// them then come back into `points`, replacing its contents.
bool CampingHerd::fillPoints(const CampingScene& scene, const std::shared_ptr<Buffer>& buffer, std::uint32_t count,
                             std::vector<CampingCowPoint>& points) {
  const std::vector<std::uint8_t> back = runAndRead(
      device_, "camping cows' points", buffer,
      [&](KernelScope& scope) {
        scope.setPipeline(pointsKernel_);
        scope.setBytes(&scene, sizeof scene, 0);
        scope.setBytes(&count, sizeof count, 1);
        scope.setBuffer(buffer, 2);
        scope.dispatchThreads({count, 1, 1}, {256, 1, 1});
      },
      std::size_t{count} * sizeof(CampingCowPoint));
  if (back.empty()) {
    logErr("%s: measuring the cows' points failed: the graphics could not run or return it.\n", kTag);
    return false;
  }
  points.resize(count);
  std::memcpy(points.data(), back.data(), std::size_t{count} * sizeof(CampingCowPoint));
  return true;
}

bool CampingHerd::build(const CampingScene& scene) {
  const auto start = std::chrono::steady_clock::now();
  const CampingCowGrid& grid = shape_.grid;
  std::vector<float> field(std::size_t{grid.count[0]} * grid.count[1] * grid.count[2], 0.0f);
  if (!sample(field)) return false;
  // The sampled field becomes a triangle mesh at a level surface.
  LevelSurfaceMesh mesh = isoSurfaceMesh(field, grid.count[0], grid.count[1], grid.count[2], grid.origin, grid.cell);
  // Swapping with an empty vector frees the field's memory before the rest of the build.
  std::vector<float>().swap(field);
  if (mesh.points.empty() || mesh.corners.empty()) {
    logErr("%s: the cows' hide came out empty.\n", kTag);
    return false;
  }
  std::vector<CampingCowPoint> points(mesh.points.size() / 3);
  // Only the 12 bytes of position come from the mesh; the kernel below fills the rest of each
  // point.
  for (std::size_t i = 0; i < points.size(); ++i) std::memcpy(points[i].position, &mesh.points[3 * i], 12);
  hideVertices_ = device_.createStorageBuffer(points.data(), points.size() * sizeof(CampingCowPoint));
  cornerBuffer_ = device_.createBuffer(mesh.corners.data(), mesh.corners.size() * sizeof(std::uint32_t));
  if (!hideVertices_ || !cornerBuffer_) {
    logErr("%s: no room for the cows' hide.\n", kTag);
    return false;
  }
  hideVertexCount_ = static_cast<std::uint32_t>(points.size());
  hideCorners_ = static_cast<std::uint32_t>(mesh.corners.size());
  if (!fillPoints(scene, hideVertices_, hideVertexCount_, points)) return false;

  // This is a running total of triangle areas, so its last entry is the hide's whole area. scatter
  // is given it with the corners.
  const std::vector<double> running = CampingCoat::runningArea(points, mesh.corners);
  const double area = running.empty() ? 0.0 : running.back();
  // The lock count is the area divided by the area per lock, rounded down. An area smaller than
  // one lock's share gives none, and the build stops.
  const auto lockCount = static_cast<std::uint32_t>(area / CampingCoat::kAreaPerLock);
  if (lockCount == 0) {
    logErr("%s: the cows have no coat to grow locks on.\n", kTag);
    return false;
  }
  std::vector<CampingCowPoint> locks = CampingCoat::scatter(points, mesh.corners, running, lockCount);
  std::shared_ptr<Buffer> scattered = device_.createStorageBuffer(locks.data(), locks.size() * sizeof(CampingCowPoint));
  if (!scattered) {
    logErr("%s: no room for %u locks.\n", kTag, lockCount);
    return false;
  }
  if (!fillPoints(scene, scattered, lockCount, locks)) return false;
  // A stable partition moves locks with coat to the front in their original order. The whole
  // scattered list is still uploaded, but draws only ever take a prefix no longer than the kept
  // count, so the dropped locks are never drawn.
  const auto kept = std::stable_partition(locks.begin(), locks.end(),
                                          [](const CampingCowPoint& lock) { return lock.coat > kCoated; });
  keptLocks_ = static_cast<std::uint32_t>(kept - locks.begin());
  if (keptLocks_ == 0) {
    logErr("%s: the cows' coat grew no locks.\n", kTag);
    return false;
  }
  locks_ = device_.createStorageBuffer(locks.data(), locks.size() * sizeof(CampingCowPoint));
  if (!locks_) {
    logErr("%s: no room for %u locks.\n", kTag, lockCount);
    return false;
  }
  // The scattered count, not the kept count, is what bytes() charges for the lock buffer.
  scatteredLocks_ = lockCount;
  if (shape_.locksListed) {
    // Each kept lock has two strips, matching the 2 × drawn strips that encode draws.
    const std::vector<std::uint32_t> indices = lockListIndices(2 * keptLocks_, shape_.lockVertices());
    lockIndices_ = device_.createBuffer(indices.data(), indices.size() * sizeof(std::uint32_t));
    if (!lockIndices_) {
      logErr("%s: no room for %u locks.\n", kTag, lockCount);
      return false;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  logOut("%s: the cows built in %.2f s: %u hide triangles, %u locks, %.2f m2 of coat.\n", kTag, seconds,
         hideCorners_ / 3, keptLocks_, area);
  return true;
}

bool CampingHerd::makeTargets() {
  picture_.reset();
  colour_.reset();
  depthTarget_.reset();
  // The picture is single-sampled and readable, and it is what the herd's colour ends up in.
  TextureDescription colour = describePicture(rect_.width, rect_.height, PixelFormat::RGBA16Float);
  colour.read = 1;
  picture_ = device_.createRenderTarget(colour);
  // Tile-only on graphics that keep pictures in their tiles; this device has no such memory, so ordinary. At one
  // sample a pixel the herd is drawn straight into its picture.
  if (shape_.samples > 1) {
    // The multisampled colour is not readable; encode resolves it into the picture.
    colour.samples = shape_.samples;
    colour.read = 0;
    colour_ = device_.createRenderTarget(colour);
  }
  TextureDescription depth = describePicture(rect_.width, rect_.height, PixelFormat::Depth32Float);
  depth.samples = shape_.samples;
  // Depth always uses the shape's sample count, even at one sample.
  depthTarget_ = device_.createRenderTarget(depth);
  // This reports success only when the picture, the depth and, above one sample, the multisampled
  // colour were all made.
  return picture_ && (colour_ || shape_.samples == 1) && depthTarget_;
}

bool CampingHerd::sizeFor(const CampingScene& scene) {
  // Targets are remade only when the scene's size changes, or after a failed make.
  if (picture_ && madeFor_[0] == scene.width && madeFor_[1] == scene.height) return true;
  // 32 bytes hold two boxes of four floats, one for each of the two threads dispatched below.
  std::shared_ptr<Buffer> corners = device_.createStorageBuffer(nullptr, 32);
  if (!corners) return false;
  const std::vector<std::uint8_t> back = runAndRead(
      device_, "camping herd's rectangle", corners,
      [&](KernelScope& scope) {
        scope.setPipeline(rectKernel_);
        scope.setBytes(&scene, sizeof scene, 0);
        scope.setBuffer(corners, 1);
        scope.dispatchThreads({2, 1, 1}, {2, 1, 1});
      },
      32);
  if (back.empty()) {
    logErr("%s: finding the herd's place on the picture failed: the graphics could not run or return it.\n", kTag);
    return false;
  }
  std::array<float, 8> screen{};
  std::memcpy(screen.data(), back.data(), sizeof screen);
  rect_ = rectangleOf(screen, scene.width, scene.height);
  // The size is recorded before the targets are made. On failure the picture is reset, so the
  // check above fails and the next call tries again.
  madeFor_ = {scene.width, scene.height};
  logOut("%s: the herd is drawn over %ux%u of the %ux%u picture, from (%u, %u).\n", kTag, rect_.width, rect_.height,
         scene.width, scene.height, rect_.x0, rect_.y0);
  if (!makeTargets()) {
    picture_.reset();
    logErr("%s: no room for the herd's targets at %ux%u.\n", kTag, rect_.width, rect_.height);
    return false;
  }
  return true;
}

bool CampingHerd::encode(FramePasses& passes, const CampingScene& scene, float clock, float detail) {
  // encode does nothing until sizeFor has made the targets.
  if (!picture_ || (!colour_ && shape_.samples > 1) || !depthTarget_) return false;
  // If the bones pass cannot open, the draws below use whatever the bones buffer last held.
  if (std::unique_ptr<KernelScope> bones = passes.kernelPass({"camping cows' bones", {bones_.get()}, {}, {}})) {
    bones->setPipeline(bonesKernel_);
    bones->setBytes(&scene, sizeof scene, 0);
    bones->setBuffer(bones_, 1);
    bones->dispatchThreads({2, 1, 1}, {2, 1, 1});
  }
  PassDescription description;
  description.label = "camping cows";
  ColorAttachment colour{picture_.get(), LoadAction::Clear, StoreAction::Store, {0, 0, 0, 0}};
  // With several samples, the multisampled colour is cleared, its samples discarded after the
  // pass, and the result resolved into the picture.
  if (colour_) colour = {colour_.get(), LoadAction::Clear, StoreAction::DontCare, {0, 0, 0, 0}, picture_.get()};
  description.colorAttachments.push_back(colour);
  // Depth is cleared to 0.0 and kept only during the pass, matching the greater compare.
  description.depth = {depthTarget_.get(), LoadAction::Clear, StoreAction::DontCare, 0.0};
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return false;
  const std::uint32_t drawn = locksDrawn(keptLocks_, detail * shape_.lockShare);
  // These are eight 4-byte fields, 32 bytes in all, with zero as padding. x0, y0, width and height
  // place the herd picture within the screen.
  struct HerdBlock {
    std::uint32_t locks, segments;
    float clock;
    std::uint32_t zero;
    float x0, y0, width, height;
  } const block{drawn,           shape_.lockSegments, clock, 0, float(rect_.x0), float(rect_.y0), float(rect_.width),
                float(rect_.height)};
  scope->setDepthState(depth_);
  // The hide's outer faces are the back faces on this render interface.
  scope->setCullMode(shape_.innerFacesCulled ? PassScope::CullMode::Front : PassScope::CullMode::None);
  scope->setPipeline(hidePipeline_);
  scope->setVertexBytes(&scene, sizeof scene, 0);
  scope->setVertexBuffer(hideVertices_, 1);
  scope->setVertexBuffer(bones_, 2);
  scope->setVertexBytes(&block, sizeof block, 3);
  scope->setFragmentBytes(&scene, sizeof scene, 0);
  // The hide is drawn as two instances from the one mesh.
  scope->drawIndexedTrianglesInstanced(cornerBuffer_, hideCorners_, 2);
  // Culling is off for the locks whatever the shape asks for the hide.
  scope->setCullMode(PassScope::CullMode::None);
  scope->setPipeline(lockPipeline_);
  scope->setVertexBytes(&scene, sizeof scene, 0);
  scope->setVertexBytes(&block, sizeof block, 1);
  scope->setVertexBuffer(locks_, 2);
  scope->setVertexBuffer(bones_, 3);
  scope->setFragmentBytes(&scene, sizeof scene, 0);
  if (lockIndices_) {
    // The index list and the strip instances draw the same 2 × drawn strips of lockVertices − 2
    // triangles each. Only the index list needs the list built in build.
    scope->drawIndexedTriangles(lockIndices_, 2 * drawn * (shape_.lockVertices() - 2) * 3);
  } else {
    scope->drawTriangleStripInstanced(shape_.lockVertices(), 0, 2 * drawn, 0);
  }
  return true;
}

}  // namespace lum
