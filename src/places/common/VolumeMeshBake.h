#pragma once
// Shapes that are not stored anywhere as geometry: a kernel samples a signed volume function (negative inside,
// positive outside) on a grid over the shape's box in slabs of at most 16 layers, the processor meshes the
// level-0 surface, and a second kernel writes each vertex's outward normal from the same function. The places
// that bake this way differ only in their table of shapes, their two kernels, their pass labels and their words.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace lum {

class Buffer;
class KernelPipeline;
class RenderDevice;

// One shape to bake: its name in messages, its sampling box and its grid step.
struct VolumeShape {
  const char* name = "";
  std::array<float, 3> from{};
  std::array<float, 3> to{};
  float step = 0;
};

// The 32 bytes both kernels receive.
struct VolumeBakeParams {
  std::array<float, 3> origin{};
  float step = 0;
  std::uint32_t countX = 0, countY = 0, countZ = 0;
  std::uint32_t kind = 0;
};
static_assert(sizeof(VolumeBakeParams) == 32);

// A mesh vertex as the kernels and the drawing shaders read it: position, a zero, then the normal the normal
// kernel writes (x, y, z and a zero).
struct VolumeMeshVertex {
  std::array<float, 3> position{};
  float zero = 0;
  std::array<float, 4> normal{};
};
static_assert(sizeof(VolumeMeshVertex) == 32);

// The grid over a box whose every side starts at its box's `from`: ceil((to - from) / step) + 1 samples a side.
VolumeBakeParams boxGrid(const VolumeShape& shape, std::uint32_t kind);
// The grid of a shape standing on a floor: as boxGrid, but its y side starts just under the floor, at -0.01.
VolumeBakeParams floorGrid(const VolumeShape& shape, std::uint32_t kind);
// The layers of z each sampling run covers: 16 at a time, the last run what is left.
std::vector<std::uint32_t> slabLayers(std::uint32_t countZ);
// Samples on the grid's six faces (each counted once) that are inside, below zero.
std::size_t insideOnFaces(const std::vector<float>& samples, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz);

// Who bakes: the log tag, the passes' labels, what the shapes are ("shoe", "animal") and the class whose table
// holds the boxes.
struct VolumeBakeWords {
  const char* tag = "";
  const char* sampledLabel = "";
  const char* normalsLabel = "";
  const char* thing = "";
  const char* owner = "";
};

// What a bake leaves: the vertex buffer (written by the normal kernel), the 32-bit index buffer, the index count
// and the bytes of both.
struct BakedMesh {
  std::shared_ptr<Buffer> vertices;
  std::shared_ptr<Buffer> indices;
  std::uint32_t indexCount = 0;
  std::uint64_t bytes = 0;
};

// Bakes one shape on `grid`; false after one line naming the shape. Buffers made before a later step fails stay
// in `mesh`, for their owner to release with the rest of it.
bool bakeVolumeMesh(RenderDevice& device, const std::shared_ptr<KernelPipeline>& sampleKernel,
                    const std::shared_ptr<KernelPipeline>& normalKernel, const VolumeBakeWords& words,
                    const char* name, const VolumeBakeParams& grid, BakedMesh& mesh);

}  // namespace lum
