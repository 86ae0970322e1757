/*
 * Drives a ray scene through one frame. acquireFrame waits on the counting semaphore for a slot
 * and moves currentSlot on round the three slots. placeInstances fills that slot's mapped Vulkan
 * instance buffer and per-instance shader records. encodeBuild writes the mesh records and adds a
 * recycled TopLevelBuild step to the frame. The calls go acquireFrame, then placeInstances, then
 * encodeBuild or endFrame, and inFrame enforces this order. endFrame gives the slot back at once;
 * encodeBuild clears inFrame on each return after its inFrame check but never calls releaseSlot
 * itself.
 */
#include <chrono>
#include <cstring>

#include "render/vulkan/Frame.h"
#include "render/vulkan/RayScene.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/TopLevel.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {
namespace {

// A moving mesh the effect left alone this frame shows its newest shape, still.
void holdUnmovedShapes(VulkanRayScene::State& state, unsigned slot) {
  // Both of this slot's copies get the same saved vertices, so the current and last shapes agree
  // and the refit sees no motion instead of whatever this slot held when it was last used.
  for (VulkanRayScene::State::Mesh& mesh : state.meshList) {
    if (mesh.meshKind != RayMeshKind::Moving || mesh.updatedThisFrame) continue;
    const std::size_t bytes = mesh.shapeCopy.size() * sizeof(RayVertex);
    std::memcpy(mesh.vertexCopies[slot].mapped(), mesh.shapeCopy.data(), bytes);
    std::memcpy(mesh.lastShapeCopies[slot].mapped(), mesh.shapeCopy.data(), bytes);
  }
}

// Each refit's scratch is an offset from the slot's scratch base, which the build step takes when it records.
void fillRefits(VulkanRayScene::State& state, unsigned slot, std::vector<Refit>& refits) {
  // The top level's scratch comes first, then each refit's, each start rounded up to the
  // alignment. For example, with topScratchBytes 1000, align 128 and a mesh needing 300 bytes, the
  // first refit starts at 1024 and the next at 1024 + 384 = 1408.
  const std::uint64_t align = state.scratchAlignment();
  std::uint64_t scratch = roundUpTo(state.topScratchBytes, align);
  for (VulkanRayScene::State::Mesh& mesh : state.meshList) {
    // Every kind but Still has one copy per slot and is refit here in this slot's copy.
    if (mesh.meshKind == RayMeshKind::Still) continue;
    Refit refit;
    refit.geometry = state.meshGeometry(mesh, slot);
    refit.build = detail::vkRecord<VkAccelerationStructureBuildGeometryInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
    refit.build.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    refit.build.flags = VK_BUILD_ACCELERATION_STRUCTURE_ALLOW_UPDATE_BIT_KHR |
                        VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
    // UPDATE with the same source and destination refits this slot's bottom level in place. Vulkan
    // requires an update's flags to match the ones the structure was built with.
    refit.build.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_UPDATE_KHR;
    refit.build.srcAccelerationStructure = mesh.bottomLevels[slot].structureHandle;
    refit.build.dstAccelerationStructure = mesh.bottomLevels[slot].structureHandle;
    refit.build.geometryCount = 1;
    refit.build.scratchData.deviceAddress = scratch;
    refit.range = {mesh.triangleCount, 0, 0, 0};
    refit.bottomLevel = mesh.bottomLevels[slot].trackedStorage.get();
    // Only deformed meshes pass their deformed vertex buffer; moving meshes pass null.
    refit.deformed = mesh.meshKind == RayMeshKind::Deformed ? mesh.deformedVertices[slot].get() : nullptr;
    refits.push_back(refit);
    scratch += roundUpTo(mesh.updateScratchBytes, align);
  }
}

}  // namespace

void releaseSlot(VulkanRayScene::State& state) { state.freeSlots.release(); }

bool VulkanRayScene::acquireFrame() {
  State& state = *state_;
  // A frame still open means the last acquireFrame was never followed by encodeBuild or endFrame.
  // Refusing before the semaphore wait means no slot is taken.
  if (state.inFrame.load()) {
    state.deviceState->refuse(
        "A ray-traced frame was begun while the last one was still being made, so this frame is skipped.  This is "
        "a fault in the program: each acquireFrame is followed by encodeBuild or endFrame.");
    return false;
  }
  // Slots come back only as frames complete, which may need this very thread: the wait is bounded.
  if (!state.freeSlots.try_acquire_for(std::chrono::milliseconds(kLongestSlotWaitMilliseconds))) {
    state.deviceState->refuse("A ray-traced frame found all " + std::to_string(kRaySceneSlots) +
                              " of its scene's frame slots in frames that have not completed, and none came back in " +
                              std::to_string(kLongestSlotWaitMilliseconds) +
                              " ms, so this frame is skipped.  This is a fault in the program: a frame that began "
                              "the scene completes before the scene is begun a fourth time.");
    return false;
  }
  // Starting from slot 2, the first frame uses slot 0, then 1, 2, 0 and so on.
  state.currentSlot = (state.currentSlot + 1) % kRaySceneSlots;
  state.inFrame.store(true);
  // Zeroing placedCount means an encodeBuild with no placeInstances before it builds nothing.
  state.placedCount = 0;
  state.frameSlots[state.currentSlot].builtThisFrame = false;
  for (State::Mesh& mesh : state.meshList) mesh.updatedThisFrame = false;
  return true;
}

void VulkanRayScene::endFrame() {
  state_->inFrame.store(false);
  releaseSlot(*state_);
}

bool VulkanRayScene::placeInstances(std::span<const TracedInstance> instances) {
  State& state = *state_;
  if (!state.inFrame.load()) {
    state.deviceState->refuse(
        "Ray-traced instances were placed outside a frame, and were ignored.  This is a fault in the program.");
    return false;
  }
  if (instances.size() > state.instanceCapacity) {
    state.deviceState->refuse(std::to_string(instances.size()) + " things were placed in a ray-traced scene made for " +
                              std::to_string(state.instanceCapacity) +
                              ", so none were placed this frame.  This is a fault in the program: the scene was "
                              "made too small for what the effect grew to need.");
    // Zeroing the count keeps an earlier placeInstances call in the same frame from being built.
    state.placedCount = 0;
    return false;
  }
  FrameSlot& slot = state.frameSlots[state.currentSlot];
  auto* vulkanInstances = static_cast<VkAccelerationStructureInstanceKHR*>(slot.instanceBuffer.mapped());
  auto* records = static_cast<std::uint8_t*>(slot.instanceRecords.memory.mapped);
  std::uint32_t placed = 0;
  for (const TracedInstance& instance : instances) {
    // An instance naming a mesh that does not exist is skipped without advancing `placed`, so both
    // buffers stay packed. For example, mesh indices {0, 9, 1} with two meshes place two
    // instances, the third at position 1.
    if (instance.meshIndex >= state.meshList.size()) continue;
    const State::Mesh& mesh = state.meshList[instance.meshIndex];
    // A still mesh has only copy 0; the others use this slot's own bottom level.
    const unsigned copy = mesh.meshKind == RayMeshKind::Still ? 0 : static_cast<unsigned>(state.currentSlot);
    std::string reason;
    const InstanceAnswer answer = makeInstance(instance, placed, mesh.bottomLevels[copy].structureAddress, reason);
    // One refused instance discards the whole frame's placement, not just that instance.
    if (!answer.accepted) {
      state.deviceState->refuse("The ray-traced scene placed nothing this frame: " + reason +
                                ".  This is a fault in the program.");
      state.placedCount = 0;
      return false;
    }
    vulkanInstances[placed] = answer.instance;
    writeInstanceRecord(records + placed * kInstanceRecordBytes, instance);
    ++placed;
  }
  state.placedCount = placed;
  return true;
}

bool VulkanRayScene::encodeBuild(Frame& frame) {
  State& state = *state_;
  if (!state.inFrame.load()) return false;
  const auto s = static_cast<unsigned>(state.currentSlot);
  FrameSlot& slot = state.frameSlots[s];
  // unusable is set when a scratch growth failed part-way, so every later build is refused and the
  // frame is closed.
  if (state.unusable) {
    state.deviceState->refuse(
        "A ray-traced scene whose scratch memory could not grow was to be built, so nothing was built and nothing "
        "traces it.");
    state.inFrame.store(false);
    return false;
  }
  // This runs before the step is added, so the refits read the held shapes.
  holdUnmovedShapes(state, s);
  if (!state.reserveMeshRecords(slot, s)) {
    state.inFrame.store(false);
    return false;
  }
  auto* meshRecords = static_cast<std::uint8_t*>(slot.meshRecords.memory.mapped);
  for (std::size_t m = 0; m < state.meshList.size(); ++m) {
    const State::Mesh& mesh = state.meshList[m];
    // Mesh records are written before the placedCount check, so they are written even in a frame
    // that places nothing.
    writeMeshRecord(meshRecords + m * kMeshRecordBytes, mesh, mesh.meshKind == RayMeshKind::Still ? 0 : s);
  }
  // With nothing placed there is no top level to build: builtThisFrame stays false and no step is
  // added.
  if (state.placedCount == 0) {
    state.inFrame.store(false);
    return false;
  }
  // The step keeps a share of the state, so the slot's buffers outlive the scene's owner while the
  // frame is in flight.
  TopLevelBuild step{state_, {}, s, static_cast<std::uint32_t>(state.placedCount)};
  fillRefits(state, s, *step.refits);
  slot.builtThisFrame = true;
  detail::addStep(frame, detail::recycledCall(std::move(step)));
  // The slot stays taken; the frame's completion gives it back through releaseSlot.
  state.inFrame.store(false);
  return true;
}

}  // namespace lum::vulkan
