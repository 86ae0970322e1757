// The Falls' traced scene: the rock cut by its kernel, the water sheet along the path at each rank's age, and the
// station wagon; built once, the water rewritten by a kernel each traced frame and the wagon placed by its record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "os/Log.h"
#include "places/common/KernelGroupWidth.h"
#include "places/vol3/falls/CascadePasses.h"
#include "places/vol3/falls/FallsPath.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {

// `user0` carries the instance's number (0 to 3 in `buildScene`), and `user1` is always 0 here.
vulkan::TracedInstance instanceOf(int mesh, std::uint32_t number, std::uint32_t mask) {
  vulkan::TracedInstance instance;
  instance.meshIndex = std::uint32_t(mesh);
  instance.user0 = number;
  instance.user1 = 0;
  instance.instanceMask = mask;
  return instance;
}

// Corners for a mesh whose points already come three per triangle, so a count of 6 gives 0 to 5,
// which is two triangles.
std::vector<std::uint32_t> countingCorners(std::size_t count) {
  std::vector<std::uint32_t> corners(count);
  for (std::uint32_t i = 0; i < corners.size(); ++i) corners[i] = i;
  return corners;
}

}  // namespace

// Reuses the member pass description so its written-buffer list keeps its memory between frames;
// the points go in slot 0, the uniforms in slot 1 and the point count in slot 2.
bool CascadePasses::cutRock(FramePasses& passes, const std::shared_ptr<Buffer>& points, const CascadeUniforms& uniforms,
                            const char* label) {
  rockCutPass_.label = label;
  rockCutPass_.buffersWritten.assign(1, points.get());
  std::unique_ptr<KernelScope> scope = passes.kernelPass(rockCutPass_);
  if (!scope) return false;
  const std::uint32_t count = kRockPoints;
  scope->setPipeline(rockMeshKernel_);
  scope->setBuffer(points, 0);
  scope->setBytes(&uniforms, sizeof uniforms, 1);
  scope->setBytes(&count, sizeof count, 2);
  // Exactly one thread per rock point, and the group is never wider than the point count itself.
  scope->dispatchThreads({kRockPoints, 1, 1}, {std::min(kRockPoints, kernelGroupWidth(rockMeshKernel_.get())), 1, 1});
  return true;
}

// Cuts the rock into a buffer of its own, separate from `rockPoints_`, reads it back to the
// processor and copies it out as `RayVertex` records.
bool CascadePasses::cutRockForRays(std::vector<RayVertex>& rock, const CascadeUniforms& uniforms) {
  std::shared_ptr<Buffer> points = device_.createStorageBuffer(nullptr, kRockBytes);
  if (!points) {
    logErr("%s: the rock's %u vertices could not be allocated for the ray scene.\n", kTag, kRockPoints);
    return false;
  }
  std::shared_ptr<BytesBack> back;
  const bool ran = device_.runNow([&](FramePasses& passes) {
    // A read-back is asked for only if the cut was recorded, so a null `back` also covers a failed
    // kernel pass.
    if (cutRock(passes, points, uniforms, "the falls' rock, cut for rays")) back = passes.readBack(*points);
  });
  // The bytes are used only once they have arrived and cover every one of the `kRockPoints`
  // vertices.
  if (!ran || !back || !back->ready || back->bytes.size() < kRockBytes) {
    logErr("%s: the rock could not be cut for the ray scene.\n", kTag);
    return false;
  }
  rock.resize(kRockPoints);
  std::memcpy(rock.data(), back->bytes.data(), kRockBytes);
  return true;
}

// A rank-major grid: row i is the water at age `life * i / ranks`, so with 4 ranks and a life of 2
// s the rows sit at 0, 0.5, 1 and 1.5 s. Column j lies along the lip from −halfWidth (j = 0) to
// +halfWidth (last column).
std::vector<RayVertex> CascadePasses::waterSheet(const CascadeUniforms& u) const {
  std::vector<RayVertex> sheet(std::size_t(columns_) * ranks_);
  for (std::uint32_t i = 0; i < ranks_; ++i) {
    const float age = u.life * float(i) / float(ranks_);
    for (std::uint32_t j = 0; j < columns_; ++j) {
      const float t = columns_ > 1 ? float(j) / float(columns_ - 1) : 0.5f;
      const float lip[3] = {(2.0f * t - 1.0f) * u.halfWidth, u.lipY, u.lipZ};
      const FallsPathPoint p = fallsPath(lip, u.speed, age, u.gravity, u.turn, u.keep, u.jet);
      // The floor on the speed keeps a drop at rest from dividing by zero; the normal (0, vz/s,
      // −vy/s) is the unit vector at right angles to the velocity in the y–z plane.
      const float s = std::max(std::sqrt(p.vy * p.vy + p.vz * p.vz), 0.00001f);
      sheet[std::size_t(i) * columns_ + j] = {{p.x, p.y, p.z}, {0.0f, p.vz / s, -p.vy / s}, 0.0f, 0.0f};
    }
  }
  return sheet;
}

// The wagon goes both into the ray scene and into buffers for drawing it; the caller checks the
// mesh index this step leaves in `wagonMesh_`.
bool CascadePasses::addWagon() {
  const FallsWagonMesh wagon = buildWagonMesh();
  wagonMesh_ = scene_->addMesh(wagon.points, wagon.corners, RayMeshKind::Still, "station wagon");
  wagonVertices_ = device_.createStorageBuffer(wagon.points.data(), wagon.points.size() * sizeof(RayVertex));
  wagonCorners_ = device_.createStorageBuffer(wagon.corners.data(), wagon.corners.size() * sizeof(std::uint32_t));
  wagonCornerCount_ = std::uint32_t(wagon.corners.size());
  return wagonVertices_ && wagonCorners_;
}

// Any failure clears `scene_`, which leaves the falls with its untraced reflections.
bool CascadePasses::buildScene(const CascadeUniforms& uniforms) {
  if (!tracedRockPipeline_ || !rockMeshKernel_ || !sheetMeshKernel_) {
    if (verbose()) logErr("%s: this computer's graphics do not trace rays, so the falls draws its analytic reflections.\n", kTag);
    return false;
  }
  scene_ = device_.makeTracedScene(4);
  if (!scene_) return false;
  std::vector<RayVertex> rock;
  if (!cutRockForRays(rock, uniforms)) {
    scene_.reset();
    return false;
  }
  // The floor goes in as its own mesh: its few wide flat triangles run under the whole rock, and sorted in among
  // the rock's small ones they would swell every box of the rock's tree that a reflected ray must open.
  const std::size_t cliffPoints = std::size_t(kCliffPoints);
  // Of the 13830 points, the first 48 × 40 × 6 = 11520 are the cliff and the remaining 2310 (770
  // triangles) are the floor.
  const std::vector<RayVertex> cliff(rock.begin(), rock.begin() + std::ptrdiff_t(cliffPoints));
  const std::vector<RayVertex> floor(rock.begin() + std::ptrdiff_t(cliffPoints), rock.end());
  cliffMesh_ = scene_->addMesh(cliff, countingCorners(cliff.size()), RayMeshKind::Still, "cliff");
  floorMesh_ = scene_->addMesh(floor, countingCorners(floor.size()), RayMeshKind::Still, "floor");
  const std::vector<RayVertex> sheet = waterSheet(uniforms);
  std::vector<std::uint32_t> sheetCorners;
  // Six corners per quad, so a grid of 2 by 2 points gives 6 corners.
  sheetCorners.reserve(std::size_t(columns_ - 1) * (ranks_ - 1) * 6);
  for (std::uint32_t i = 0; i + 1 < ranks_; ++i) {
    for (std::uint32_t j = 0; j + 1 < columns_; ++j) {
      const std::uint32_t n = i * columns_ + j;
      // Each quad joins points n and n+1 of rank i with the same two points of rank i+1; with 4
      // columns, the first quad's corners are 0, 1, 4, 4, 1, 5.
      sheetCorners.insert(sheetCorners.end(), {n, n + 1, n + columns_, n + columns_, n + 1, n + columns_ + 1});
    }
  }
  // Added as deformable, since a kernel rewrites the sheet's points on each traced frame.
  waterMesh_ = scene_->addMesh(sheet, sheetCorners, RayMeshKind::Deformed, "water");
  const bool wagon = addWagon();
  if (!wagon || cliffMesh_ < 0 || floorMesh_ < 0 || waterMesh_ < 0 || wagonMesh_ < 0) {
    logErr("%s: the falls could not be put into a traced scene, so its reflections are the analytic ones.  A "
           "message just above says which mesh and why.\n",
           kTag);
    scene_.reset();
    return false;
  }
  // The floor is the fourth instance, which the traced functions shade as stone like the cliff.
  instances_ = {instanceOf(cliffMesh_, 0, 1), instanceOf(waterMesh_, 1, 2), instanceOf(wagonMesh_, 2, 0),
                instanceOf(floorMesh_, 3, 1)};
  if (verbose()) {
    logErr("%s: the falls is traced: %zu triangles of cliff, water and car in the scene (%u x %u sheet, %u "
           "triangles of wagon).\n",
           kTag, std::size_t(scene_->triangleCount()), columns_, ranks_, wagonCornerCount_ / 3);
  }
  return true;
}

}  // namespace lum
