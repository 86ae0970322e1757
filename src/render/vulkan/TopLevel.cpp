/*
 * Fills, each frame, the records that ray-traced rendering reads, and builds the top-level
 * acceleration structure over them. makeInstance checks a placed instance and turns it into
 * Vulkan's instance record. writeInstanceRecord and writeMeshRecord write the per-instance and
 * per-mesh data that shaders look up. TopLevelBuild first records any bottom-level refits, then
 * rebuilds the top level in the same command buffer. Both builds use the frame slot's scratch
 * buffer, and every buffer they touch is declared to the FrameRecorder, which places the barriers
 * between the two.
 */
#include "render/vulkan/TopLevel.h"

#include <cmath>
#include <cstring>

#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {
namespace {

constexpr std::uint64_t kBuildStage = VK_PIPELINE_STAGE_2_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
constexpr std::uint64_t kStructureReadWrite =
    VK_ACCESS_2_ACCELERATION_STRUCTURE_READ_BIT_KHR | VK_ACCESS_2_ACCELERATION_STRUCTURE_WRITE_BIT_KHR;

// One barrier covers the scratch buffer, every refitted bottom level and every deformed vertex
// source, and only then are the builds recorded. All the refits then go into one build call.
void recordRefits(const TopLevelBuild& step, std::uint64_t scratchBase, VkCommandBuffer commands,
                  detail::FrameRecorder& recorder) {
  const std::vector<Refit>& refits = *step.refits;
  FrameSlot& slot = step.state->frameSlots[step.slot];
  detail::ReusedList<std::vector<detail::TrackedBufferUse>> uses;
  uses->push_back({slot.scratchTracked.get(), kBuildStage, kStructureReadWrite});
  for (const Refit& refit : refits) uses->push_back({refit.bottomLevel, kBuildStage, kStructureReadWrite});
  for (const Refit& refit : refits) {
    if (refit.deformed != nullptr) uses->push_back({refit.deformed, kBuildStage, VK_ACCESS_2_SHADER_READ_BIT});
  }
  recorder.barrier(commands, {}, *uses, "the ray-traced scene's refits");
  detail::ReusedList<std::vector<VkAccelerationStructureBuildGeometryInfoKHR>> builds;
  detail::ReusedList<std::vector<const VkAccelerationStructureBuildRangeInfoKHR*>> ranges;
  for (const Refit& refit : refits) {
    // Each refit's build info is copied, so its stored scratch address is treated as an offset and
    // has the aligned base added to it. pGeometries points into the refit list, which outlives the
    // call.
    builds->push_back(refit.build);
    builds->back().pGeometries = &refit.geometry;
    builds->back().scratchData.deviceAddress += scratchBase;
    ranges->push_back(&refit.range);
  }
  step.state->cmdBuildFn(commands, static_cast<std::uint32_t>(builds->size()), builds->data(), ranges->data());
}

}  // namespace

InstanceAnswer makeInstance(const TracedInstance& placed, std::uint32_t customIndex, std::uint64_t bottomLevel,
                            std::string& reason) {
  InstanceAnswer answer;
  // The mask is refused rather than cut, because Vulkan's field holds only 8 bits.
  if (placed.instanceMask > 255) {
    reason = "an instance's mask is " + std::to_string(placed.instanceMask) +
             ", and Vulkan's is 8 bits (at most 255) in VkAccelerationStructureInstanceKHR: no mask of ours is "
             "wider, so this one was refused rather than cut";
    return answer;
  }
  if (customIndex >= kCustomIndexLimit) {
    reason = "instance " + std::to_string(customIndex) + " lies past Vulkan's 24-bit custom index (16,777,215)";
    return answer;
  }
  // Zero stands for "no bottom-level structure address", so it can never be a valid reference.
  if (bottomLevel == 0) {
    reason = "an instance names a mesh with no bottom level";
    return answer;
  }
  // Copies all 12 floats of the world transform, which is a row-major 3-by-4 matrix, exactly as
  // Vulkan's transform expects.
  std::memcpy(answer.instance.transform.matrix, placed.worldTransform.data(), sizeof(answer.instance.transform));
  answer.instance.instanceCustomIndex = customIndex;
  answer.instance.mask = placed.instanceMask;
  answer.instance.instanceShaderBindingTableRecordOffset = 0;
  answer.instance.flags = VK_GEOMETRY_INSTANCE_FORCE_OPAQUE_BIT_KHR;
  answer.instance.accelerationStructureReference = bottomLevel;
  answer.accepted = true;
  return answer;
}

// Gets the inverse transpose of the upper-left 3-by-3: the cofactor matrix divided by the
// determinant. The translation column is ignored. Example: a uniform scale of 2 gives cofactors of
// 4 on the diagonal and a determinant of 8, so the rows become 0.5 on the diagonal.
std::array<float, 12> normalMatrix(const std::array<float, 12>& worldTransform) {
  const auto m = [&](int row, int column) { return worldTransform[row * 4 + column]; };
  float cofactor[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
      // The cyclic order of the rows and columns left gives the sign (-1)^(i+j) by itself.
      cofactor[i][j] = m(r0, c0) * m(r1, c1) - m(r0, c1) * m(r1, c0);
    }
  }
  const float determinant = m(0, 0) * cofactor[0][0] + m(0, 1) * cofactor[0][1] + m(0, 2) * cofactor[0][2];
  std::array<float, 12> rows{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // A transform that is singular or nearly so has no inverse, so the identity is returned instead
  // of dividing by almost zero.
  if (std::fabs(determinant) < 1e-12f) return rows;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) rows[i * 4 + j] = cofactor[i][j] / determinant;
    rows[i * 4 + 3] = 0.0f;
  }
  return rows;
}

// Writes a 160-byte record: 16 bytes of mesh index, two user words and a zero pad word, then this
// frame's world transform at 16, the last frame's transform at 64, and the normal matrix at 112.
void writeInstanceRecord(void* at, const TracedInstance& placed) {
  auto* bytes = static_cast<std::uint8_t*>(at);
  const std::array<std::uint32_t, 4> head{placed.meshIndex, placed.user0, placed.user1, 0};
  const std::array<float, 12> normals = normalMatrix(placed.worldTransform);
  std::memcpy(bytes, head.data(), 16);
  std::memcpy(bytes + 16, placed.worldTransform.data(), 48);
  std::memcpy(bytes + 64, placed.lastTransform.data(), 48);
  std::memcpy(bytes + 112, normals.data(), 48);
}

// `copy` picks which of the mesh's vertex copies, and which of its last-shape copies, this record
// points to. The fourth address is zero.
void writeMeshRecord(void* at, const VulkanRayScene::State::Mesh& mesh, unsigned copy) {
  const std::array<std::uint64_t, 4> addresses{mesh.vertexCopies[copy].deviceAddress,
                                               mesh.lastShapeCopies[copy].deviceAddress,
                                               mesh.indexBuffer.deviceAddress, 0};
  std::memcpy(at, addresses.data(), kMeshRecordBytes);
}

bool TopLevelBuild::operator()(VkCommandBuffer commands, detail::FrameRecorder& recorder) const {
  FrameSlot& frameSlot = state->frameSlots[slot];
  // Rounds the scratch address up to the device's alignment. Example: 1000 with an alignment of
  // 256 gives 1024. Refits add their own offsets to this same base.
  const std::uint64_t scratchBase = roundUpTo(frameSlot.scratchBuffer.deviceAddress, state->scratchAlignment());
  if (!refits->empty()) recordRefits(*this, scratchBase, commands, recorder);
  // The top level reads the bottom levels the refits just wrote, so they are declared as its reads too.
  detail::ReusedList<std::vector<detail::TrackedBufferUse>> uses;
  uses->push_back({frameSlot.scratchTracked.get(), kBuildStage, kStructureReadWrite});
  uses->push_back({frameSlot.topLevel.trackedStorage.get(), kBuildStage, kStructureReadWrite});
  for (const Refit& refit : *refits) {
    uses->push_back({refit.bottomLevel, kBuildStage, VK_ACCESS_2_ACCELERATION_STRUCTURE_READ_BIT_KHR});
  }
  // Scratch is declared for reading and writing again here, so the top-level build is ordered
  // after the refits' use of the same scratch memory.
  recorder.barrier(commands, {}, *uses, "the ray-traced scene's top level");

  auto geometry = detail::vkRecord<VkAccelerationStructureGeometryKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
  geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
  geometry.flags = VK_GEOMETRY_OPAQUE_BIT_KHR;
  geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
  geometry.geometry.instances.arrayOfPointers = VK_FALSE;
  geometry.geometry.instances.data.deviceAddress = frameSlot.instanceBuffer.deviceAddress;
  auto build = detail::vkRecord<VkAccelerationStructureBuildGeometryInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
  build.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
  build.flags = VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
  // Mode BUILD, not update: the top level is built afresh from the instance buffer each time, with
  // `placed` as its instance count.
  build.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  build.dstAccelerationStructure = frameSlot.topLevel.structureHandle;
  build.geometryCount = 1;
  build.pGeometries = &geometry;
  build.scratchData.deviceAddress = scratchBase;
  VkAccelerationStructureBuildRangeInfoKHR range{placed, 0, 0, 0};
  const VkAccelerationStructureBuildRangeInfoKHR* ranges = &range;
  state->cmdBuildFn(commands, 1, &build, &ranges);

  // Tracking the top-level storage orders later reads after this build. Keeping the state shared
  // keeps the frame slots alive until the recorded commands are done with them.
  recorder.context().track(frameSlot.topLevel.trackedStorage.get());
  recorder.keepShared(state);
  return true;
}

}  // namespace lum::vulkan
