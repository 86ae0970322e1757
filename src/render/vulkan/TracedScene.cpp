/*
 * Backs the render device's ray-traced objects with a ray scene's shared state. SceneBuffer views
 * answer every query by reading the frame slot the state is on at that moment, so the three views
 * a DoorTracedScene makes once serve every frame's binding. A DoorTracedScene follows a set order
 * in each frame: doorBegin takes a slot and arms pendingBuild_; updateMesh and deformed work only
 * while the state's inFrame flag is set; build or doorEnd clears both. The handler doorBegin
 * registers releases the slot when the frame completes.
 */
#include "render/vulkan/TracedScene.h"

#include <cstring>
#include <utility>

#include "render/vulkan/Frame.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/TopLevel.h"

namespace lum::vulkan {

SceneBuffer::SceneBuffer(std::shared_ptr<VulkanRayScene::State> state, SceneBufferKind kind)
    : state_(std::move(state)), kind_(kind) {}

VkBuffer SceneBuffer::buffer() const {
  // The switch covers each kind, so the return after it is reached only for a value outside the
  // enumeration.
  switch (kind_) {
    case SceneBufferKind::TopLevel:
      return slot().topLevel.storageBuffer.device.buffer;
    case SceneBufferKind::InstanceRecords:
      return slot().instanceRecords.buffer;
    case SceneBufferKind::MeshRecords:
      return slot().meshRecords.buffer;
  }
  return VK_NULL_HANDLE;
}

std::uint64_t SceneBuffer::size() const {
  switch (kind_) {
    case SceneBufferKind::TopLevel:
      return slot().topLevel.storageBuffer.bufferBytes;
    case SceneBufferKind::InstanceRecords:
      // Instance records are sized by the state's capacity rather than by the slot: 100 instances
      // at 160 bytes each give 16000.
      return state_->instanceCapacity * kInstanceRecordBytes;
    case SceneBufferKind::MeshRecords:
      // Mesh records follow the slot's own capacity, so two slots can answer different sizes.
      return slot().meshRecordCapacity * kMeshRecordBytes;
  }
  return 0;
}

VkAccelerationStructureKHR SceneBuffer::structure() const {
  // A top level left on the slot from an earlier frame is not answered; only one built for this
  // frame is.
  if (kind_ != SceneBufferKind::TopLevel || !slot().builtThisFrame) return VK_NULL_HANDLE;
  return slot().topLevel.structureHandle;
}

// Only the top-level view answers with the state's address; the record views answer null.
const void* SceneBuffer::scene() const { return kind_ == SceneBufferKind::TopLevel ? state_.get() : nullptr; }

detail::TrackedBuffer* SceneBuffer::structureStorage() const {
  return kind_ == SceneBufferKind::TopLevel ? slot().topLevel.trackedStorage.get() : nullptr;
}

std::shared_ptr<SceneBuffer> makeSceneBuffer(const std::shared_ptr<VulkanRayScene::State>& state,
                                             SceneBufferKind kind) {
  auto buffer = std::make_shared<SceneBuffer>(state, kind);
  // Gives the view the weak pointer that keepAlive reads; a view made without it could not be kept
  // alive by a frame.
  buffer->setSelf(buffer);
  return buffer;
}

// topLevel_ reads scene_ after it has been moved in, which holds because scene_ is declared before
// topLevel_.
TriangleStructure::TriangleStructure(std::unique_ptr<VulkanRayScene> scene, std::uint64_t triangles)
    : scene_(std::move(scene)),
      topLevel_(makeSceneBuffer(scene_->state(), SceneBufferKind::TopLevel)),
      triangles_(triangles) {}

// binding_ reads scene_ after it has been moved in, which holds because scene_ is declared before
// binding_.
DoorTracedScene::DoorTracedScene(std::shared_ptr<VulkanRayScene> scene, detail::DeviceState& device)
    : scene_(std::move(scene)),
      device_(device),
      binding_{makeSceneBuffer(scene_->state(), SceneBufferKind::TopLevel),
               makeSceneBuffer(scene_->state(), SceneBufferKind::InstanceRecords),
               makeSceneBuffer(scene_->state(), SceneBufferKind::MeshRecords)} {}

int DoorTracedScene::addMesh(std::span<const RayVertex> vertices, std::span<const std::uint32_t> corners,
                             RayMeshKind kind, std::string name) {
  const auto code = static_cast<std::uint8_t>(kind);
  // Any code other than 1 or 2 becomes Still: a kind cast from 7 adds a still mesh.
  const RayMeshKind known = code == 1 ? RayMeshKind::Moving : code == 2 ? RayMeshKind::Deformed : RayMeshKind::Still;
  return scene_->addMesh(vertices, corners, known, std::move(name));
}

std::shared_ptr<Buffer> DoorTracedScene::deformed(unsigned mesh, bool lastShape) const {
  const VulkanRayScene::State& state = *scene_->state();
  if (!state.inFrame.load() || mesh >= state.meshList.size()) return nullptr;
  const VulkanRayScene::State::Mesh& found = state.meshList[mesh];
  if (found.meshKind != RayMeshKind::Deformed) return nullptr;
  // Each slot has its own buffers, so the one handed out belongs to the slot the current frame
  // uses.
  return lastShape ? found.deformedLastShapes[state.currentSlot] : found.deformedVertices[state.currentSlot];
}

std::shared_ptr<Buffer> DoorTracedScene::deformVertices(unsigned mesh) { return deformed(mesh, false); }

std::shared_ptr<Buffer> DoorTracedScene::deformLastShape(unsigned mesh) { return deformed(mesh, true); }

bool DoorTracedScene::updateMesh(unsigned mesh, std::span<const RayVertex> vertices) {
  VulkanRayScene::State& state = *scene_->state();
  // The vertex count must match exactly, because the copies below are sized by the offered
  // vertices.
  const bool fits = state.inFrame.load() && mesh < state.meshList.size() &&
                    state.meshList[mesh].meshKind == RayMeshKind::Moving &&
                    vertices.size() == state.meshList[mesh].vertexCount;
  if (!fits) {
    device_.refuse(
        "A moving ray-traced mesh was updated out of turn, with the wrong number of vertices, or is one a kernel "
        "deforms (it is written through deformVertices), so it keeps last frame's shape.  This is a fault in the "
        "program.");
    return false;
  }
  VulkanRayScene::State::Mesh& moving = state.meshList[mesh];
  const std::size_t slot = state.currentSlot;
  // The old shape goes to the slot's last-shape buffer before shapeCopy is replaced; in the other
  // order both buffers would hold the new shape.
  std::memcpy(moving.lastShapeCopies[slot].mapped(), moving.shapeCopy.data(), vertices.size_bytes());
  std::memcpy(moving.vertexCopies[slot].mapped(), vertices.data(), vertices.size_bytes());
  moving.shapeCopy.assign(vertices.begin(), vertices.end());
  moving.updatedThisFrame = true;
  return true;
}

bool DoorTracedScene::placeInstances(std::span<const TracedInstance> instances) {
  return scene_->placeInstances(instances);
}

bool DoorTracedScene::doorBegin(Frame& frame) {
  if (!scene_->acquireFrame()) return false;
  pendingBuild_ = true;
  // The handler holds the scene through shared_from_this, so the slot is released even when the
  // effect drops the scene first; the scene must be owned by a shared pointer for this call to
  // work.
  frame.whenDone(detail::recycledCall([door = shared_from_this()] { releaseSlot(*door->scene_->state()); }));
  return true;
}

bool DoorTracedScene::build(Frame& frame) {
  if (!pendingBuild_) {
    device_.refuse(
        "A ray-traced scene was to be built in a frame that had not taken its slot (FramePasses::beginTracedScene), "
        "so nothing was built and nothing traces it.  This is a fault in the program.");
    return false;
  }
  // Cleared before encoding, so a second build in the same frame is refused. inFrame is cleared
  // whether or not encoding succeeded, which ends updateMesh and deformed access for the frame.
  pendingBuild_ = false;
  const bool built = scene_->encodeBuild(frame);
  scene_->state()->inFrame.store(false);
  return built;
}

void DoorTracedScene::doorEnd() {
  // Ends the frame's access without building; the slot is still released by the handler doorBegin
  // registered.
  pendingBuild_ = false;
  scene_->state()->inFrame.store(false);
}

// Answers copies of the same three views on every call.
std::array<std::shared_ptr<Buffer>, 3> DoorTracedScene::binding() { return binding_; }

}  // namespace lum::vulkan
