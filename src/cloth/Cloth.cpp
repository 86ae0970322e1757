// Making a cloth: its nineteen kernels, its levels with their buffers, then the cloth's own buffers.
#include "cloth/Cloth.h"

#include <algorithm>
#include <cstring>

#include "render/RenderDevice.h"

namespace lum {

// Listed in ClothKernel order: makeKernels makes kernel k from name k, so a name moved here must
// move in the enum too.
const std::array<const char*, static_cast<std::size_t>(ClothKernel::Count)> kClothKernelNames{
    "clothPredict",     "clothAttach",      "clothDistance",       "clothBend",       "clothLongRange",
    "clothCollide",     "clothHashClear",   "clothHashCount",      "clothHashScanPlain", "clothHashScatter",
    "clothHashSort",    "clothSelfGather",  "clothSelfApply",      "clothVelocity",   "clothNormals",
    "clothFill",        "clothCaptureOffsets", "clothSetLevel",    "clothSetAllMasses"};

namespace {

// The smallest buffer, in bytes, ever asked of the device.
constexpr std::size_t kLeastBuffer = 16;

// Writes the reason only when the caller asked for one.
void refuse(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// A buffer of at least 16 bytes; shorter data goes in zeroed first, and no data leaves it zero.
std::shared_ptr<Buffer> storage(RenderDevice& device, const void* data, std::size_t length) {
  // Data at least 16 bytes long goes to the device as it is; no data asks for at least 16 bytes
  // with nothing to copy.
  if (data == nullptr || length >= kLeastBuffer) {
    return device.createStorageBuffer(data, std::max(length, kLeastBuffer));
  }
  // Shorter data is copied into a zeroed 16-byte block, so 4 bytes of data are followed by 12 zero
  // bytes.
  std::array<std::uint8_t, kLeastBuffer> block{};
  std::memcpy(block.data(), data, length);
  return device.createStorageBuffer(block.data(), block.size());
}

template <class Element>
std::shared_ptr<Buffer> storage(RenderDevice& device, const std::vector<Element>& elements) {
  // An empty vector passes a non-null pointer with length 0, so it takes the copying path and
  // becomes a zeroed 16-byte buffer.
  return storage(device, elements.empty() ? static_cast<const void*>("") : elements.data(),
                 elements.size() * sizeof(Element));
}

// The element layouts of buffers C, D and G.
struct GpuDistance {
  std::uint32_t a, b;
  float rest;
  // The shear flag widens from one byte to 32 bits, so a record is 16 bytes.
  std::uint32_t shear;
};
struct GpuBend {
  std::array<std::uint32_t, 4> particles;
  std::array<float, 4> weights;
  float scale;
  // `zero` pads bends and fills to 48 bytes; the check below guards all three layouts.
  std::array<std::uint32_t, 3> zero;
};
struct GpuFill {
  std::uint32_t particle;
  std::array<std::uint32_t, 4> corners;
  std::array<std::uint32_t, 3> zero;
  std::array<float, 4> weights;
};
static_assert(sizeof(GpuDistance) == 16 && sizeof(GpuBend) == 48 && sizeof(GpuFill) == 48);

bool makeLevelBuffers(RenderDevice& device, ClothLevel& level) {
  std::vector<GpuDistance> distances;
  for (const ClothDistance& d : level.distances) distances.push_back({d.a, d.b, d.rest, d.shear});
  std::vector<GpuBend> bends;
  for (const ClothBend& b : level.bends) bends.push_back({b.particles, b.weights, b.scale, {}});
  std::vector<GpuFill> fills;
  for (const ClothFill& f : level.fills) fills.push_back({f.particle, f.corners, {}, f.weights});
  // Made in ClothLevelBuffer order, A to G, after the records above have been copied into their
  // padded layouts.
  level.buffers = {storage(device, level.active),    storage(device, level.inverseMasses),
                   storage(device, distances),       storage(device, bends),
                   storage(device, level.anchors),   storage(device, level.anchorDistances),
                   storage(device, fills)};
  // False when the device refused any buffer; those already made stay in the level.
  return std::all_of(level.buffers.begin(), level.buffers.end(), [](const auto& b) { return b != nullptr; });
}

// Positions, previous and rest: each particle with its level 0 inverse mass.
std::vector<std::array<float, 4>> weighedPositions(const ClothMesh& mesh, const ClothLevel& level) {
  // The fourth component carries the particle's inverse mass, so a pinned particle reads 0 there.
  // There is one entry for each particle of the whole cloth.
  std::vector<std::array<float, 4>> positions(level.inverseMasses.size());
  for (std::size_t p = 0; p < positions.size(); ++p) {
    positions[p] = {mesh.particles[3 * p], mesh.particles[3 * p + 1], mesh.particles[3 * p + 2],
                    level.inverseMasses[p]};
  }
  return positions;
}

}  // namespace

std::unique_ptr<Cloth> Cloth::make(RenderDevice& device, const ClothMesh& mesh, const ClothSettings& settings,
                                   std::string* error) {
  // Fewer than three floats means no particle, and fewer than three indices means no triangle.
  if (mesh.particles.size() < 3 || mesh.triangles.size() < 3) {
    refuse(error, "cloth: no mesh");
    return nullptr;
  }
  auto cloth = std::make_unique<Cloth>();
  cloth->settings = settings;
  // Kernels come first, so a device that lacks any kernel refuses before a single buffer is made.
  // On any failure the partly made cloth is freed along with its pointer.
  if (!cloth->makeKernels(device, error)) return nullptr;
  cloth->particleCount = static_cast<std::uint32_t>(mesh.particles.size() / 3);
  if (!cloth->makeLevels(device, mesh, error) || !cloth->makeBuffers(device, mesh, error)) return nullptr;
  return cloth;
}

bool Cloth::makeKernels(RenderDevice& device, std::string* error) {
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    kernels[k] = device.makeKernel(kClothKernelNames[k]);
    if (!kernels[k]) {
      refuse(error, std::string("cloth: no kernel named ") + kClothKernelNames[k] + " can be made here");
      return false;
    }
  }
  return true;
}

bool Cloth::makeLevels(RenderDevice& device, const ClothMesh& mesh, std::string* error) {
  // Levels are pushed finest first, so levels.front() is level 0, which makeBuffers reads.
  const std::uint32_t count = levelCount(mesh.columns, mesh.rows);
  for (std::uint32_t k = 0; k < count; ++k) {
    levels.push_back(buildLevel(mesh, k));
    if (!makeLevelBuffers(device, levels.back())) {
      refuse(error, "cloth: a level's buffers could not be made");
      return false;
    }
  }
  return true;
}

bool Cloth::makeBuffers(RenderDevice& device, const ClothMesh& mesh, std::string* error) {
  const ClothLevel& first = levels.front();
  const std::vector<std::array<float, 4>> positions = weighedPositions(mesh, first);
  const std::vector<std::array<float, 4>> facing(particleCount, {0.0f, 0.0f, 1.0f, 0.0f});
  // Sixteen bytes, or four floats, for each particle in the buffers that start zeroed.
  const std::size_t perParticle = std::size_t{particleCount} * 16;
  indexCount = static_cast<std::uint32_t>(first.triangles.size());
  cellCount = hashSize(first.activeCount);
  // Listed in ClothBuffer order. Positions go in three times, as current, previous and rest, and
  // normals start facing +z. The multiplier and hash buffers hold one 4-byte value per entry, with
  // one more cell start than there are cells.
  buffers = {storage(device, positions),
             storage(device, positions),
             storage(device, nullptr, perParticle),
             storage(device, facing),
             storage(device, positions),
             storage(device, nullptr, perParticle),
             storage(device, nullptr, perParticle),
             storage(device, first.triangles),
             storage(device, first.triangleStarts),
             storage(device, first.triangleList),
             storage(device, nullptr, first.distances.size() * 4),
             storage(device, nullptr, first.bends.size() * 4),
             storage(device, nullptr, std::size_t{cellCount} * 4),
             storage(device, nullptr, (std::size_t{cellCount} + 1) * 4),
             storage(device, nullptr, std::size_t{cellCount} * 4),
             storage(device, nullptr, std::size_t{first.activeCount} * 4),
             storage(device, nullptr, std::size_t{first.activeCount} * 4)};
  // Empty lists still get 16 bytes, so a null buffer here means the device refused one.
  if (!std::all_of(buffers.begin(), buffers.end(), [](const auto& b) { return b != nullptr; })) {
    refuse(error, "cloth: its buffers could not be made");
    return false;
  }
  stepPass.label = "the cloth's step";
  // The buffers marked as written by the step's pass: all of them except the rest positions and
  // the three triangle buffers. A new buffer the step writes must be added here.
  for (ClothBuffer written : std::initializer_list<ClothBuffer>{
           kClothPositions, kClothPrevious, kClothVelocities, kClothNormals, kClothOffsets, kClothCorrections,
           kClothDistanceMultipliers, kClothBendMultipliers, kClothCellCounts, kClothCellStarts, kClothCellCursors,
           kClothParticleCells, kClothSortedParticles}) {
    stepPass.buffersWritten.push_back(buffers[written].get());
  }
  return true;
}

}  // namespace lum
