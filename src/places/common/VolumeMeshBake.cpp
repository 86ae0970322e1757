/*
 * Bakes a closed triangle mesh of a shape sampled on a GPU grid. bakeVolumeMesh runs the sample
 * kernel in slabs of at most 16 layers and gathers the floats into one z-major array. It refuses
 * the grid if any sample on a box face lies inside the shape. It then extracts a level surface on
 * the processor, uploads the vertices and indices, and runs the normal kernel over the vertex
 * buffer, logging under the caller's tag whenever a step fails.
 */
#include "places/common/VolumeMeshBake.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "os/Log.h"
#include "places/common/LevelSurface.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint32_t kSlabLayers = 16;

// Counts the samples from `from` until at least `to`: from 0 to 1 with step 0.3 gives ceil(3.33) +
// 1 = 5 samples, the last at 1.2.
std::uint32_t samplesAlong(float from, float to, float step) {
  return static_cast<std::uint32_t>(std::ceil((to - from) / step)) + 1;
}

// Samples one slab of layers into `samples` from layer `first` on; false after the shape's line.
bool sampleSlab(RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel, const VolumeBakeWords& words,
                const char* name, const VolumeBakeParams& grid, std::uint32_t first, std::uint32_t layers,
                std::vector<float>& samples) {
  VolumeBakeParams slab = grid;
  // The slab's own grid starts `first` layers further along z, so the kernel samples the right
  // depths with local layer indices.
  slab.origin[2] = grid.origin[2] + static_cast<float>(first) * grid.step;
  slab.countZ = layers;
  const std::size_t count = std::size_t{grid.countX} * grid.countY * layers;
  std::shared_ptr<Buffer> buffer = device.createStorageBuffer(nullptr, count * sizeof(float));
  if (!buffer) {
    logErr("%s: no room to sample the %s (%zu samples).\n", words.tag, name, count);
    return false;
  }
  std::shared_ptr<BytesBack> back;
  const bool ran = device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({words.sampledLabel, {buffer.get()}, {}, {}});
    if (!scope) return;
    scope->setPipeline(kernel);
    scope->setBytes(&slab, sizeof slab, 0);
    scope->setBuffer(buffer, 1);
    scope->dispatchThreads({grid.countX, grid.countY, layers}, {8, 8, 8});
    // Ending the kernel scope closes the pass before the read-back is recorded.
    scope.reset();
    back = passes.readBack(*buffer);
  });
  // A short or unready read-back counts as a failure, so samples never take partial data.
  if (!ran || !back || !back->ready || back->bytes.size() < count * sizeof(float)) {
    logErr("%s: sampling the %s failed: the graphics could not run or return a slab.\n", words.tag, name);
    return false;
  }
  // Layers are stored z-major: layer `first` begins at first × countX × countY.
  std::memcpy(samples.data() + std::size_t{first} * grid.countX * grid.countY, back->bytes.data(),
              count * sizeof(float));
  return true;
}

bool findNormals(RenderDevice& device, const std::shared_ptr<KernelPipeline>& kernel, const VolumeBakeWords& words,
                 const VolumeBakeParams& grid, std::uint32_t vertexCount, const std::shared_ptr<Buffer>& vertices) {
  return device.runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({words.normalsLabel, {vertices.get()}, {}, {}});
    if (!scope) return;
    scope->setPipeline(kernel);
    scope->setBytes(&grid, sizeof grid, 0);
    scope->setBytes(&vertexCount, sizeof vertexCount, 1);
    scope->setBuffer(vertices, 2);
    // One thread per vertex, in groups of 256.
    scope->dispatchThreads({vertexCount, 1, 1}, {256, 1, 1});
  });
}

}  // namespace

VolumeBakeParams boxGrid(const VolumeShape& shape, std::uint32_t kind) {
  VolumeBakeParams grid;
  grid.origin = shape.from;
  grid.step = shape.step;
  grid.countX = samplesAlong(shape.from[0], shape.to[0], shape.step);
  grid.countY = samplesAlong(shape.from[1], shape.to[1], shape.step);
  grid.countZ = samplesAlong(shape.from[2], shape.to[2], shape.step);
  grid.kind = kind;
  return grid;
}

VolumeBakeParams floorGrid(const VolumeShape& shape, std::uint32_t kind) {
  VolumeBakeParams grid = boxGrid(shape, kind);
  // The floor grid starts just under y = 0 and reaches to[1]: with to[1] = 1 and step 0.1,
  // ceil(10.1) + 1 = 12 samples, up to 1.09.
  grid.origin[1] = -0.01f;
  grid.countY = static_cast<std::uint32_t>(std::ceil((shape.to[1] + 0.01f) / shape.step)) + 1;
  return grid;
}

std::vector<std::uint32_t> slabLayers(std::uint32_t countZ) {
  std::vector<std::uint32_t> layers;
  // For example, 40 layers give slabs of 16, 16 and 8; 0 layers give none.
  for (std::uint32_t k = 0; k < countZ; k += kSlabLayers) layers.push_back(std::min(kSlabLayers, countZ - k));
  return layers;
}

std::size_t insideOnFaces(const std::vector<float>& samples, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz) {
  std::size_t count = 0;
  for (std::uint32_t k = 0; k < nz; ++k) {
    for (std::uint32_t j = 0; j < ny; ++j) {
      // Sample (i, j, k) lies at i + nx·(j + ny·k); rows on the front, back, bottom or top face
      // are read whole.
      const bool faceRow = k == 0 || k + 1 == nz || j == 0 || j + 1 == ny;
      const std::size_t row = std::size_t{nx} * (j + std::size_t{ny} * k);
      // Other rows read only i = 0 and i = nx − 1: the step nx − 1 jumps to the last sample, then
      // a step of 1 leaves the row.
      for (std::uint32_t i = 0; i < nx; i += (faceRow || i + 1 == nx) ? 1 : nx - 1) {
        if (samples[row + i] < 0.0f) ++count;
      }
    }
  }
  return count;
}

bool bakeVolumeMesh(RenderDevice& device, const std::shared_ptr<KernelPipeline>& sampleKernel,
                    const std::shared_ptr<KernelPipeline>& normalKernel, const VolumeBakeWords& words,
                    const char* name, const VolumeBakeParams& grid, BakedMesh& mesh) {
  std::vector<float> samples(std::size_t{grid.countX} * grid.countY * grid.countZ, 0.0f);
  std::uint32_t first = 0;
  for (const std::uint32_t layers : slabLayers(grid.countZ)) {
    if (!sampleSlab(device, sampleKernel, words, name, grid, first, layers, samples)) return false;
    first += layers;
  }
  const std::size_t cut = insideOnFaces(samples, grid.countX, grid.countY, grid.countZ);
  // A negative sample on a face means the surface would be cut open at the box, so the bake stops.
  if (cut != 0) {
    logErr("%s: THE %s's BOX CUTS IT: %zu samples on the box's faces are inside the %s, so its mesh would be open.  "
           "Widen its box in %s.\n",
           words.tag, name, cut, words.thing, words.owner);
    return false;
  }
  const LevelSurfaceMesh surface =
      isoSurfaceMesh(samples, grid.countX, grid.countY, grid.countZ, grid.origin, grid.step);
  if (surface.points.empty() || surface.corners.empty()) {
    logErr("%s: the %s came out empty.\n", words.tag, name);
    return false;
  }
  // points holds flat x, y, z triples; only positions are filled here, and the vertex buffer is
  // then handed to findNormals.
  const auto vertexCount = static_cast<std::uint32_t>(surface.points.size() / 3);
  std::vector<VolumeMeshVertex> vertices(vertexCount);
  for (std::uint32_t v = 0; v < vertexCount; ++v) {
    vertices[v].position = {surface.points[3 * v], surface.points[3 * v + 1], surface.points[3 * v + 2]};
  }
  const std::size_t vertexBytes = vertices.size() * sizeof(VolumeMeshVertex);
  const std::size_t indexBytes = surface.corners.size() * sizeof(std::uint32_t);
  mesh.vertices = device.createStorageBuffer(vertices.data(), vertexBytes);
  mesh.indices = device.createBuffer(surface.corners.data(), indexBytes);
  // bytes is set before the check, so it holds the requested size even when a buffer is missing.
  mesh.bytes = vertexBytes + indexBytes;
  if (!mesh.vertices || !mesh.indices) {
    logErr("%s: no room for the %s's mesh.\n", words.tag, name);
    return false;
  }
  mesh.indexCount = static_cast<std::uint32_t>(indexBytes / sizeof(std::uint32_t));
  if (!findNormals(device, normalKernel, words, grid, vertexCount, mesh.vertices)) {
    logErr("%s: finding the %s's normals failed: the graphics could not run it.\n", words.tag, name);
    return false;
  }
  return true;
}

}  // namespace lum
