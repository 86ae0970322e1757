// One frame of a cloth, recorded into one kernel pass: a change of level when asked, then each substep's
// prediction, attachments, colour-by-colour constraints, tethers, collisions, self-collision and velocities, and
// at the end the particles the level does not solve and the normals. Nothing is read back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cloth/Cloth.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"

namespace lum {

// The byte block every kernel of a substep is given; h is the substep's time.
struct ClothBlock {
  // The block is copied byte for byte into the kernels' slots, so each field's position is what a
  // kernel reads. Moving, adding or removing one, even an unused zero field, shifts every later
  // offset.
  float h = 0, damping = 0, tuningA = 0, tuningB = 0;
  std::array<float, 3> gravity{};
  float selfBound = 0;  // thickness / h while self-collision is on, else 1e9
  std::array<float, 3> wind{};
  float gustStrength = 0;
  std::array<float, 3> gustPosition{};
  float thickness = 0;
  std::array<float, 3> gustVelocity{};
  float tuningC = 0;
  // frameBlock sets `doubleThickness` and `separation` to the same value, twice the thickness.
  float tuningD = 0, doubleThickness = 0, selfRamp = 0, tuningE = 0;
  float substepFraction = 0, frameTime = 0, separation = 0, stretchCompliance = 0;
  float shearCompliance = 0, bendCompliance = 0;
  // zero0, zero1 and zero2 are never written here, so they stay 0.
  std::uint32_t zero0 = 0, zero1 = 0;
  std::uint32_t activeCount = 0, particleCount = 0, colliderCount = 0, pushCount = 0;
  // `iteration` and `firstSubstep` are rewritten by recordSubsteps on the one block it reuses for
  // the whole frame.
  std::uint32_t hashSize = 0, zero2 = 0, iteration = 0, firstSubstep = 0;
};
// There are 40 four-byte fields and no padding; any change of layout fails here when compiled.
static_assert(sizeof(ClothBlock) == 160);

namespace {

// A longer frame is stepped as only 1/30 s. For example, dt = 0.1 advances the cloth 0.0333 s, so
// the cloth runs slower than real time instead of taking larger steps.
constexpr float kLongestFrame = 1.0f / 30.0f;
// The plain scan runs as a single threadgroup of this many threads, whatever the hash size.
constexpr std::uint32_t kScanGroup = 1024;

// Turns a zero setting into 1, and keeps the bound push bytes from ever being empty.
std::uint32_t atLeastOne(std::uint32_t n) { return std::max<std::uint32_t>(n, 1); }

// A ClothAttachment laid out at 48 bytes: the particle, then 12 zero bytes, the target at byte 16,
// a pad float, the motion at byte 32, and a pad float at byte 44.
struct Attachment48 {
  std::uint32_t particle;
  std::array<std::uint32_t, 3> zero;
  std::array<float, 3> target;
  float zero1;
  std::array<float, 3> targetMotion;
  float zero2;
};
static_assert(sizeof(Attachment48) == 48);

}  // namespace

// Records the dispatches of one step through one kernel scope.
class ClothRecorder {
 public:
  // Holds references only. In step it is a local that lives no longer than the kernel scope it
  // records into.
  ClothRecorder(Cloth& cloth, KernelScope& scope) : cloth_(cloth), scope_(scope) {}

  // Positions, the three triangle tables and normals go in slots 0 to 4, and the particle count in
  // slot 5, with one thread per particle.
  void normals() {
    use(ClothKernel::Normals);
    buffers({kClothPositions, kClothTriangleStarts, kClothTriangleList, kClothTriangleIndices, kClothNormals});
    scope_.setBytes(&cloth_.particleCount, 4, 5);
    dispatch(cloth_.particleCount);
  }

  // Three kernels in fixed order: CaptureOffsets over the new level's fill particles, SetAllMasses
  // over every particle, then SetLevel over the new level's active particles.
  void changeLevel(const ClothLevel& level) {
    use(ClothKernel::CaptureOffsets);
    buffer(kClothPositions, 0), levelBuffer(level, kLevelFills, 1), buffer(kClothOffsets, 2);
    scope_.setBytes(&level.fillCount, 4, 3);
    dispatch(level.fillCount);
    use(ClothKernel::SetAllMasses);
    buffer(kClothPositions, 0), levelBuffer(level, kLevelMasses, 1);
    scope_.setBytes(&cloth_.particleCount, 4, 2);
    dispatch(cloth_.particleCount);
    use(ClothKernel::SetLevel);
    buffer(kClothPositions, 0), buffer(kClothPrevious, 1), levelBuffer(level, kLevelActive, 2);
    scope_.setBytes(&level.activeCount, 4, 3);
    dispatch(level.activeCount);
  }

  void predict(const ClothLevel& level, const ClothBlock& block) {
    use(ClothKernel::Predict);
    buffers({kClothPositions, kClothPrevious, kClothVelocities, kClothNormals});
    scope_.setBytes(&block, sizeof block, 4);
    // Each push is 32 bytes, as written by convertRecords. With no pushes, the first 32 bytes are
    // still bound; convertRecords has zeroed them.
    scope_.setBytes(cloth_.pushBytes.data(), 32u * atLeastOne(block.pushCount), 5);
    levelBuffer(level, kLevelActive, 6);
    dispatch(level.activeCount);
  }

  void attach(const ClothBlock& block, std::uint32_t count) {
    use(ClothKernel::Attach);
    buffers({kClothPositions, kClothPrevious, kClothVelocities});
    // Each record is 48 bytes; step has already refused counts above kClothMostAttachments.
    scope_.setBytes(cloth_.attachmentBytes.data(), std::size_t{count} * sizeof(Attachment48), 3);
    scope_.setBytes(&block, sizeof block, 4);
    scope_.setBytes(&count, 4, 5);
    dispatch(count);
  }

  // Every colour of one kind of constraint, one dispatch each.
  void colours(ClothKernel kernel, ClothBuffer multipliers, const ClothLevel& level, ClothLevelBuffer constraints,
               const std::vector<std::uint32_t>& starts, const ClothBlock& block) {
    use(kernel);
    buffer(kClothPositions, 0), levelBuffer(level, constraints, 1), buffer(multipliers, 2);
    scope_.setBytes(&block, sizeof block, 3);
    // `starts` holds each colour's first constraint plus one closing end. For example, {0, 40, 90}
    // gives two dispatches: first 0 with size 40, then first 40 with size 50. Fewer than two
    // entries gives none.
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
      const std::uint32_t first = starts[c], size = starts[c + 1] - starts[c];
      scope_.setBytes(&first, 4, 4);
      scope_.setBytes(&size, 4, 5);
      dispatch(size);
    }
  }

  void longRange(const ClothLevel& level, const ClothBlock& block) {
    use(ClothKernel::LongRange);
    buffer(kClothPositions, 0), levelBuffer(level, kLevelAnchors, 1), levelBuffer(level, kLevelAnchorDistances, 2);
    scope_.setBytes(&block, sizeof block, 3);
    levelBuffer(level, kLevelActive, 4);
    dispatch(level.activeCount);
  }

  void collide(const ClothLevel& level, const ClothBlock& block) {
    use(ClothKernel::Collide);
    buffers({kClothPositions, kClothPrevious});
    // The collider count was capped at kClothMostColliders by frameBlock, so at most that many
    // 112-byte records are bound.
    scope_.setBytes(cloth_.colliderBytes.data(), std::size_t{block.colliderCount} * sizeof(ClothCollider), 2);
    scope_.setBytes(&block, sizeof block, 3);
    levelBuffer(level, kLevelActive, 4);
    dispatch(level.activeCount);
  }

  // Seven dispatches in order: HashClear over hashSize cells, HashCount and HashScatter over the
  // active particles with the scan between them, HashSort over the cells, then SelfGather fills
  // the corrections buffer and SelfApply reads it. SelfApply is a separate dispatch so that it
  // runs after SelfGather.
  void selfCollide(const ClothLevel& level, const ClothBlock& block) {
    use(ClothKernel::HashClear);
    buffer(kClothCellCounts, 0);
    scope_.setBytes(&block.hashSize, 4, 1);
    dispatch(block.hashSize);
    overActive(ClothKernel::HashCount, {kClothPositions, kClothParticleCells, kClothCellCounts}, level, block);
    use(ClothKernel::HashScanPlain);
    buffers({kClothCellCounts, kClothCellStarts, kClothCellCursors});
    scope_.setBytes(&block.hashSize, 4, 3);
    // One group of kScanGroup threads; hashSize goes in slot 3.
    scope_.dispatchThreadgroups({1, 1, 1}, {kScanGroup, 1, 1});
    overActive(ClothKernel::HashScatter, {kClothParticleCells, kClothCellCursors, kClothSortedParticles}, level, block);
    use(ClothKernel::HashSort);
    buffer(kClothSortedParticles, 0), buffer(kClothCellStarts, 1);
    scope_.setBytes(&block.hashSize, 4, 2);
    dispatch(block.hashSize);
    use(ClothKernel::SelfGather);
    buffers({kClothPositions, kClothPrevious, kClothRest, kClothSortedParticles, kClothCellStarts});
    scope_.setBytes(&block, sizeof block, 5);
    buffer(kClothCorrections, 6), levelBuffer(level, kLevelActive, 7);
    dispatch(level.activeCount);
    use(ClothKernel::SelfApply);
    buffer(kClothPositions, 0), buffer(kClothCorrections, 1);
    scope_.setBytes(&block, sizeof block, 2);
    levelBuffer(level, kLevelActive, 3);
    dispatch(level.activeCount);
  }

  void velocity(const ClothLevel& level, const ClothBlock& block) {
    overActive(ClothKernel::Velocity, {kClothPositions, kClothPrevious, kClothVelocities}, level, block);
  }

  // Reads the offsets CaptureOffsets took at the last change of level, blended by detailBlend,
  // over the level's fill particles.
  void fill(const ClothLevel& level) {
    use(ClothKernel::Fill);
    buffer(kClothPositions, 0), buffer(kClothVelocities, 1), buffer(kClothPrevious, 2);
    levelBuffer(level, kLevelFills, 3), buffer(kClothOffsets, 4);
    scope_.setBytes(&cloth_.detailBlend, 4, 5);
    scope_.setBytes(&level.fillCount, 4, 6);
    dispatch(level.fillCount);
  }

 private:
  // A ClothKernel value is the index into `kernels`.
  void use(ClothKernel kernel) { scope_.setPipeline(cloth_.kernels[static_cast<std::size_t>(kernel)]); }
  void buffer(ClothBuffer which, std::uint32_t slot) { scope_.setBuffer(cloth_.buffers[which], slot); }
  void levelBuffer(const ClothLevel& level, ClothLevelBuffer which, std::uint32_t slot) {
    scope_.setBuffer(level.buffers[which], slot);
  }
  // The buffers at slots 0, 1, 2, ... in the order given.
  void buffers(std::initializer_list<ClothBuffer> which) {
    std::uint32_t slot = 0;
    for (ClothBuffer b : which) buffer(b, slot++);
  }
  // A kernel given three buffers, the block and the level's active particles, over those particles.
  void overActive(ClothKernel kernel, std::initializer_list<ClothBuffer> three, const ClothLevel& level,
                  const ClothBlock& block) {
    // Slots 0 to 2 take the three buffers, slot 3 the block and slot 4 the active list.
    use(kernel);
    buffers(three);
    scope_.setBytes(&block, sizeof block, 3);
    levelBuffer(level, kLevelActive, 4);
    dispatch(level.activeCount);
  }
  void dispatch(std::uint32_t n) {
    // A zero count records nothing. Groups are at most 256 wide: n = 100 gives one group of 100,
    // and n = 1000 gives groups of 256.
    if (n == 0) return;
    scope_.dispatchThreads({n, 1, 1}, {std::min<std::uint32_t>(n, 256), 1, 1});
  }

  Cloth& cloth_;
  KernelScope& scope_;
};

namespace {

// Built once per frame. For example, f = 1/60 with 8 substeps gives h ≈ 0.00208, and the default
// damping 0.35 gives exp(-0.35 × 0.00208) ≈ 0.99927 per substep.
ClothBlock frameBlock(const Cloth& cloth, const ClothLevel& level, float f, std::uint32_t substeps,
                      bool selfCollision) {
  const ClothSettings& s = cloth.settings;
  ClothBlock block;
  block.h = f / static_cast<float>(substeps);
  block.damping = std::exp(-s.damping * block.h);
  block.tuningA = s.tuningA, block.tuningB = s.tuningB, block.tuningC = s.tuningC, block.tuningE = s.tuningE;
  block.tuningD = std::clamp(s.tuningD, 0.0f, 1.0f);
  block.gravity = cloth.gravity, block.wind = cloth.wind;
  // With the default thickness 0.005 and h ≈ 0.00208, selfBound ≈ 2.4. With self-collision off, or
  // h of 0, it is 1e9.
  block.selfBound = selfCollision && block.h > 0 ? s.thickness / block.h : 1e9f;
  block.gustStrength = cloth.gustStrength, block.gustPosition = cloth.gustPosition;
  block.gustVelocity = cloth.gustVelocity;
  block.thickness = s.thickness;
  block.doubleThickness = block.separation = 2 * s.thickness;
  block.selfRamp = std::clamp(cloth.selfRamp, 0.0f, 1.0f);
  block.frameTime = f;
  block.stretchCompliance = s.stretchCompliance, block.shearCompliance = s.shearCompliance;
  block.bendCompliance = s.bendCompliance;
  block.activeCount = level.activeCount, block.particleCount = cloth.particleCount;
  // Colliders and pushes beyond their caps are left out of the counts, matching what
  // convertRecords copied.
  block.colliderCount = std::min<std::uint32_t>(static_cast<std::uint32_t>(cloth.colliders.size()),
                                                kClothMostColliders);
  block.pushCount = std::min<std::uint32_t>(static_cast<std::uint32_t>(cloth.pushes.size()), kClothMostPushes);
  block.hashSize = Cloth::hashSize(level.activeCount);
  return block;
}

}  // namespace

// The whole push array is zeroed first, so slots past the count read as zeros. Each push becomes
// eight floats: centre, radius, push and a zero. Attachments are not capped here, because step
// returns before calling this when there are too many.
void Cloth::convertRecords() {
  pushBytes.fill(0);
  const std::size_t pushCount = std::min<std::size_t>(pushes.size(), kClothMostPushes);
  for (std::size_t i = 0; i < pushCount; ++i) {
    const std::array<float, 8> record{pushes[i].centre[0], pushes[i].centre[1], pushes[i].centre[2],
                                      pushes[i].radius,    pushes[i].push[0],   pushes[i].push[1],
                                      pushes[i].push[2],   0.0f};
    std::memcpy(pushBytes.data() + i * sizeof record, record.data(), sizeof record);
  }
  const std::size_t colliderCount = std::min<std::size_t>(colliders.size(), kClothMostColliders);
  // Guarded so that an empty vector's data pointer never reaches memcpy.
  if (colliderCount > 0) std::memcpy(colliderBytes.data(), colliders.data(), colliderCount * sizeof(ClothCollider));
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    const ClothAttachment& a = attachments[i];
    const Attachment48 record{a.particle, {}, a.target, 0.0f, a.targetMotion, 0.0f};
    std::memcpy(attachmentBytes.data() + i * sizeof record, &record, sizeof record);
  }
}

// Returns true and records nothing for a non-finite, zero or negative dt, or a cloth with no
// levels. Returns false on too many attachments or a refused pass.
bool Cloth::step(FramePasses& passes, float dt, const ClothStepSettings& stepSettings) {
  if (!std::isfinite(dt) || dt <= 0.0f || levels.empty()) return true;
  const float f = std::min(dt, kLongestFrame);
  if (attachments.size() > kClothMostAttachments) {
    logErr("cloth: %u attachments in a frame, and a frame's step carries at most %u here.\n",
           static_cast<unsigned>(attachments.size()), static_cast<unsigned>(kClothMostAttachments));
    return false;
  }
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stepPass);
  if (!scope) return false;
  ClothRecorder record(*this, *scope);
  // On the first step the normals are recorded before anything else, so Predict has them to bind.
  if (!normalsMade) {
    record.normals();
    normalsMade = true;
  }
  // The level is clamped to the coarsest. For example, 3 levels with a request for 5 uses 2.
  const std::uint32_t wanted =
      std::min<std::uint32_t>(stepSettings.level, static_cast<std::uint32_t>(levels.size() - 1));
  // A change of level sets detailBlend to 1. It then decays by exp(-2f) each frame, ×0.967 at 1/60
  // s.
  if (wanted != currentLevel) {
    record.changeLevel(levels[wanted]);
    detailBlend = 1.0f;
    currentLevel = wanted;
  }
  // The ramp grows only while self-collision was also on last frame, by 2f each frame: at the 1/30
  // cap it takes 15 frames to reach 1. Turning it off resets it to 0.
  selfRamp = stepSettings.selfCollision && selfWasOn ? std::min(1.0f, selfRamp + 2 * f) : 0.0f;
  selfWasOn = stepSettings.selfCollision;
  // Runs after the attachment check and before any substep binds the byte arrays.
  convertRecords();
  recordSubsteps(record, f, stepSettings);
  const ClothLevel& level = levels[currentLevel];
  if (level.fillCount > 0) record.fill(level);
  detailBlend *= std::exp(-2 * f);
  record.normals();
  return true;
}

void Cloth::recordSubsteps(ClothRecorder& record, float f, const ClothStepSettings& stepSettings) {
  const ClothLevel& level = levels[currentLevel];
  const std::uint32_t substeps = atLeastOne(stepSettings.substeps), iterations = atLeastOne(stepSettings.iterations);
  const std::uint32_t collideEvery = atLeastOne(stepSettings.collideEvery);
  // One block serves every substep; only substepFraction, firstSubstep and iteration change.
  ClothBlock block = frameBlock(*this, level, f, substeps, stepSettings.selfCollision);
  const auto attached = static_cast<std::uint32_t>(attachments.size());
  for (std::uint32_t s = 0; s < substeps; ++s) {
    // With 4 substeps this is 0.25, 0.5, 0.75 and then 1.
    block.substepFraction = static_cast<float>(s + 1) / static_cast<float>(substeps);
    block.firstSubstep = s == 0 ? 1 : 0;
    record.predict(level, block);
    if (attached > 0) record.attach(block, attached);
    for (std::uint32_t i = 0; i < iterations; ++i) {
      block.iteration = i;
      record.colours(ClothKernel::Distance, kClothDistanceMultipliers, level, kLevelDistances, level.distanceStarts,
                     block);
      if (stepSettings.bending) {
        record.colours(ClothKernel::Bend, kClothBendMultipliers, level, kLevelBends, level.bendStarts, block);
      }
    }
    // Reset so that the kernels after the constraint loop see iteration 0.
    block.iteration = 0;
    if (stepSettings.longRange) record.longRange(level, block);
    // Collides every collideEvery substeps and always on the last. For example, 8 substeps with
    // collideEvery 3 collide after substeps 3, 6 and 8.
    if (!colliders.empty() && (s + 1 == substeps || (s + 1) % collideEvery == 0)) record.collide(level, block);
    if (stepSettings.selfCollision) record.selfCollide(level, block);
    record.velocity(level, block);
  }
}

}  // namespace lum
