#pragma once
// A sheet of cloth simulated on the graphics with a position-based solver. Made once from a mesh of particles
// (`make`), stepped once a frame inside one kernel pass (`step`), and drawn by its callers from its positions,
// normals and triangle indices. The callers write the wind, gusts, pushes, colliders and attachments before a
// step and empty the pushes after it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cloth/ClothLevel.h"
#include "cloth/ClothRecords.h"
#include "cloth/ClothGrid.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class ClothRecorder;
class FramePasses;
class KernelPipeline;
class RenderDevice;

// The kernels in the order the cloth keeps them, named as the shader functions they are made from.
enum class ClothKernel : std::uint8_t {
  Predict,
  Attach,
  Distance,
  Bend,
  LongRange,
  Collide,
  HashClear,
  HashCount,
  HashScanPlain,
  HashScatter,
  HashSort,
  SelfGather,
  SelfApply,
  Velocity,
  Normals,
  Fill,
  CaptureOffsets,
  SetLevel,
  SetAllMasses,
  Count
};
extern const std::array<const char*, static_cast<std::size_t>(ClothKernel::Count)> kClothKernelNames;

// The cloth's own buffers, each one element a particle unless said.
enum ClothBuffer : std::uint8_t {
  kClothPositions,  // x, y, z, inverse mass
  kClothPrevious,
  kClothVelocities,
  kClothNormals,
  kClothRest,
  kClothOffsets,
  kClothCorrections,
  kClothTriangleIndices,
  kClothTriangleStarts,
  kClothTriangleList,
  kClothDistanceMultipliers,  // one a level 0 distance constraint
  kClothBendMultipliers,      // one a level 0 bending constraint
  kClothCellCounts,           // cellCount
  kClothCellStarts,           // cellCount + 1
  kClothCellCursors,          // cellCount
  kClothParticleCells,        // one a level 0 active particle
  kClothSortedParticles,
  kClothBufferCount
};

inline constexpr std::uint32_t kClothMostPushes = 16;
inline constexpr std::uint32_t kClothMostColliders = 16;
inline constexpr std::uint32_t kClothMostAttachments = 85;

class Cloth {
 public:
  using Level = ClothLevel;

  // The cloth, or empty with the reason in `error` (when given). Every triangle index must be below the number
  // of particles.
  static std::unique_ptr<Cloth> make(RenderDevice& device, const ClothMesh& mesh, const ClothSettings& settings,
                                     std::string* error);

  // Records the frame's simulation into one kernel pass of `passes`. True when recorded or when there was
  // nothing to do; false when refused (too many attachments, or no kernel pass).
  bool step(FramePasses& passes, float dt, const ClothStepSettings& stepSettings);

  // How many levels a columns x rows grid is solved on: each further level keeps every second particle, and
  // the coarsest keeps at least three cells along each side. 1 when the particles are not one grid.
  static std::uint32_t levelCount(std::uint32_t columns, std::uint32_t rows);
  // The self-collision hash's size for `active` particles: a power of two of at least 1,024 and twice them.
  static std::uint32_t hashSize(std::uint32_t active);

  static Level buildLevel(const ClothMesh& mesh, std::uint32_t k);
  static Level buildConstraints(const ClothMesh& mesh, std::span<const std::uint32_t> triangles,
                                std::span<const std::uint32_t> shearPairs, std::uint32_t stride);
  // `particles` holds `perConstraint` particles for each constraint, end to end.
  static ClothColours colourConstraints(std::span<const std::uint32_t> particles, std::uint32_t perConstraint,
                                        std::uint32_t particleCount);
  static ClothColourOrder orderByColour(const ClothColours& colours);

  ClothSettings settings;
  std::array<float, 3> gravity{0.0f, -9.81f, 0.0f};
  std::array<float, 3> wind{};
  std::array<float, 3> gustPosition{};
  float gustStrength = 0.0f;
  std::array<float, 3> gustVelocity{};
  std::vector<ClothPush> pushes;
  std::vector<ClothCollider> colliders;
  std::vector<ClothAttachment> attachments;
  std::vector<Level> levels;
  std::uint32_t currentLevel = 0;
  std::uint32_t particleCount = 0;
  std::uint32_t indexCount = 0;
  std::array<std::shared_ptr<KernelPipeline>, static_cast<std::size_t>(ClothKernel::Count)> kernels;
  std::array<std::shared_ptr<Buffer>, kClothBufferCount> buffers;
  std::uint32_t cellCount = 0;
  float selfRamp = 0.0f;
  bool selfWasOn = false;
  float detailBlend = 0.0f;
  bool normalsMade = false;

  // The step's records for the kernels, kept so that a steady frame asks the heap for nothing.
  std::array<std::uint8_t, kClothMostPushes * 32> pushBytes{};
  std::array<std::uint8_t, kClothMostColliders * sizeof(ClothCollider)> colliderBytes{};
  std::array<std::uint8_t, kClothMostAttachments * 48> attachmentBytes{};
  KernelPassDescription stepPass;

 private:
  friend class ClothRecorder;
  bool makeKernels(RenderDevice& device, std::string* error);
  bool makeLevels(RenderDevice& device, const ClothMesh& mesh, std::string* error);
  bool makeBuffers(RenderDevice& device, const ClothMesh& mesh, std::string* error);
  // The first pushes and colliders and every attachment, laid out as their kernels read them.
  void convertRecords();
  void recordSubsteps(ClothRecorder& record, float f, const ClothStepSettings& stepSettings);
};

}  // namespace lum
