/*
 * Builds and owns the acceleration structures of one ray-traced scene through the Vulkan ray-query
 * commands, which it looks up from the driver. `make` checks the device, sizes a top level for the
 * asked instance capacity and gives each of the `kRaySceneSlots` frame slots its own top level,
 * instance buffer, record buffers and scratch. `addMesh` checks a mesh, uploads its indices and
 * vertex copies, builds its bottom levels at once through one-off submissions, and then grows
 * every slot's scratch. `State` holds everything behind a shared pointer and releases it all in
 * its destructor, including what a failed step left behind.
 */
#include "render/vulkan/RayScene.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/ShaderChecks.h"
#include "render/vulkan/TopLevel.h"
#include "render/vulkan/VulkanDevice.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {
namespace {

using detail::vkRecord;

// `makeRayBuffer` never asks for fewer bytes than this, so a zero-byte request still gets a
// buffer: 0 becomes 16, while 100 stays 100.
constexpr std::uint64_t kLeastBufferBytes = 16;
// Scratch addresses are aligned to at least this, even when the device reports a smaller
// alignment; `scratchAlignment` takes the larger of the two.
constexpr std::uint64_t kLeastScratchAlignment = 256;
// Bytes per instance in a slot's instance buffer, the size of
// `VkAccelerationStructureInstanceKHR`; a capacity of 1000 gives 64000 bytes.
constexpr std::uint64_t kInstanceBytes = 64;
// Marks buffers that acceleration-structure builds read: vertices, indices and instances.
constexpr VkBufferUsageFlags kBuildInput = VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;

// Looks up one device-level command by name and casts it to the member's function type; false when
// the driver gives none.
template <typename Function>
bool fetch(VkDevice device, const char* name, Function& out) {
  out = reinterpret_cast<Function>(vkGetDeviceProcAddr(device, name));
  return out != nullptr;
}

// The `&&` chain stops at the first missing command, so members after it stay unset; `make` then
// refuses the scene.
bool fetchEntryPoints(VkDevice device, VulkanRayScene::State& state) {
  return fetch(device, "vkCreateAccelerationStructureKHR", state.createStructureFn) &&
         fetch(device, "vkDestroyAccelerationStructureKHR", state.destroyStructureFn) &&
         fetch(device, "vkGetAccelerationStructureBuildSizesKHR", state.buildSizesFn) &&
         fetch(device, "vkCmdBuildAccelerationStructuresKHR", state.cmdBuildFn) &&
         fetch(device, "vkGetAccelerationStructureDeviceAddressKHR", state.structureAddressFn) &&
         fetch(device, "vkGetBufferDeviceAddress", state.bufferAddressFn);
}

// Asks the driver for the structure size, the build scratch size and the update scratch size for
// `primitives` primitives of the single geometry in `build`.
VkAccelerationStructureBuildSizesInfoKHR buildSizes(const VulkanRayScene::State& state,
                                                    const VkAccelerationStructureBuildGeometryInfoKHR& build,
                                                    std::uint32_t primitives) {
  auto sizes = vkRecord<VkAccelerationStructureBuildSizesInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
  state.buildSizesFn(state.deviceState->device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &build,
                     &primitives, &sizes);
  return sizes;
}

// The sizes the driver asks for a top level of the scene's capacity.
VkAccelerationStructureBuildSizesInfoKHR topSizes(const VulkanRayScene::State& state) {
  // No instance data address is set; only the counts and types matter for sizing, and one size
  // made for `instanceCapacity` serves any instance count up to it.
  auto geometry = vkRecord<VkAccelerationStructureGeometryKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
  geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
  geometry.flags = VK_GEOMETRY_OPAQUE_BIT_KHR;
  geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
  auto build = vkRecord<VkAccelerationStructureBuildGeometryInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
  build.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
  build.flags = VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
  build.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  build.geometryCount = 1;
  build.pGeometries = &geometry;
  return buildSizes(state, build, static_cast<std::uint32_t>(state.instanceCapacity));
}

// Makes slot `k`: its top-level structure of `topBytes`, an instance buffer, a storage buffer of
// instance records, the mesh records and the tracked storage of the top level. On failure it
// answers false and leaves what was made in the slot, where the `State` destructor releases it.
bool makeSlot(VulkanRayScene::State& state, unsigned k, std::uint64_t topBytes) {
  FrameSlot& slot = state.frameSlots[k];
  const std::string name = "the ray-traced scene's top level, slot " + std::to_string(k + 1);
  if (!state.makeStructure(topBytes, VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR, slot.topLevel, name)) return false;
  // Memory kind 1 is upload memory that `makeRayBuffer` also maps, so instances can be written
  // from the processor.
  if (!state.makeRayBuffer(state.instanceCapacity * kInstanceBytes, kBuildInput, 1, slot.instanceBuffer,
                           name + "'s instances")) {
    return false;
  }
  if (!state.deviceState->makeBuffer(state.instanceCapacity * kInstanceRecordBytes,
                                     VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, detail::MemoryKind::Upload,
                                     slot.instanceRecords, name + "'s instance records")) {
    return false;
  }
  // The scene has no meshes yet, so this makes room for the least count of 16 mesh records.
  if (!state.reserveMeshRecords(slot, k)) return false;
  slot.topLevel.trackedStorage = makeTrackedStorage(*state.deviceState, slot.topLevel.storageBuffer, name, true);
  return true;
}

// The buffer must be mapped (made with memory kind 1) and hold at least `vertices.size_bytes()`;
// the callers make it exactly that size.
void copyVertices(const RayBuffer& buffer, std::span<const RayVertex> vertices) {
  std::memcpy(buffer.mapped(), vertices.data(), vertices.size_bytes());
}

}  // namespace

// Each check answers null with `why` set. A failure after the state exists drops the shared
// pointer, and the `State` destructor then releases the slots made so far.
std::unique_ptr<VulkanRayScene> VulkanRayScene::make(RenderDevice& device, std::uint64_t capacity,
                                                     std::string& why) {
  detail::DeviceState* context = deviceHandles(device).state;
  if (context == nullptr) {
    why = "VulkanRayScene: the device has no context.  This is a fault in the program.";
    return nullptr;
  }
  const DeviceFacts& facts = context->facts;
  if (!facts.rayQuery) {
    why = "A ray-traced scene cannot be made: it needs " +
          detail::rayQueryText(facts.deviceName, facts.rayQueryOffered) + ".";
    return nullptr;
  }
  // A capacity of 0, or one above the device's limit, is refused before anything is made.
  if (capacity < 1 || capacity > facts.maxInstances) {
    why = "A ray-traced scene was asked for " + std::to_string(capacity) + " instances, and " + facts.deviceName +
          " takes from 1 to " + std::to_string(facts.maxInstances) +
          " in one scene.  This is a fault in the program.";
    return nullptr;
  }
  auto state = std::make_shared<State>(*context);
  if (!fetchEntryPoints(context->device, *state)) {
    why = "A ray-traced scene cannot be made: " + facts.deviceName +
          "'s driver says it offers ray query and does not give its commands.  Installing the graphics card "
          "maker's newest driver is the remedy.";
    return nullptr;
  }
  // Must come before `topSizes`, which sizes the top level from `instanceCapacity`.
  state->instanceCapacity = capacity;
  const auto sizes = topSizes(*state);
  // Kept for `reserveScratch`, which puts the top level's scratch in front of the meshes' update
  // scratch.
  state->topScratchBytes = sizes.buildScratchSize;
  const std::uint64_t topBytes = sizes.accelerationStructureSize;
  for (unsigned k = 0; k < kRaySceneSlots; ++k) {
    if (!makeSlot(*state, k, topBytes)) {
      why = "A ray-traced scene for " + std::to_string(capacity) + " instances could not be made (said above).";
      return nullptr;
    }
  }
  // With no meshes yet, the need is just the alignment plus the top level's scratch, rounded up.
  if (!state->reserveScratch()) {
    why = "A ray-traced scene's scratch memory could not be made (said above).";
    return nullptr;
  }
  return std::make_unique<VulkanRayScene>(std::move(state));
}

VulkanRayScene::State::State(detail::DeviceState& device) : deviceState(&device) {}

// Releases every mesh's structures and buffers first, then each slot's buffers; records that were
// never made are empty.
VulkanRayScene::State::~State() {
  for (Mesh& mesh : meshList) dropStructures(mesh);
  for (FrameSlot& slot : frameSlots) {
    destroyStructure(slot.topLevel);
    destroyRayBuffer(slot.instanceBuffer);
    deviceState->destroyBuffer(slot.instanceRecords);
    deviceState->destroyBuffer(slot.meshRecords);
    slot.scratchTracked.reset();
    destroyRayBuffer(slot.scratchBuffer);
  }
}

std::uint64_t VulkanRayScene::State::scratchAlignment() const {
  return std::max<std::uint64_t>(kLeastScratchAlignment, deviceState->facts.scratchAlignment);
}

// Makes a buffer, binds memory to it and takes its device address, which builds and shaders use.
// Memory kind 0 is device-local; any other value takes upload memory, and only 1 is mapped. Any
// failure destroys what was made and leaves `record` empty.
bool VulkanRayScene::State::makeRayBuffer(std::uint64_t bytes, VkBufferUsageFlags usage, int memoryKind,
                                          RayBuffer& record, const std::string& name) {
  detail::DeviceState& device = *deviceState;
  // Cleared first, so every failing path hands back an empty record.
  record = {};
  const std::uint64_t size = std::max(kLeastBufferBytes, bytes);
  auto info = vkRecord<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
  info.size = size;
  info.usage = usage | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!device.checkResult(vkCreateBuffer(device.device, &info, nullptr, &record.device.buffer),
                          name + ": making a buffer")) {
    record = {};
    return false;
  }
  VkMemoryRequirements requirements{};
  vkGetBufferMemoryRequirements(device.device, record.device.buffer, &requirements);
  const auto kind = memoryKind == 0 ? detail::MemoryKind::DeviceLocal : detail::MemoryKind::Upload;
  const detail::MemoryChoice choice = device.chooseMemoryType(requirements.memoryTypeBits, kind);
  if (!choice.found) {
    device.refuse(name +
                  ": these graphics offer no memory of the kind it needs.  Updating the graphics driver is the "
                  "remedy; if that does not help, this graphics card cannot trace rays.");
    destroyRayBuffer(record);
    return false;
  }
  auto flags = vkRecord<VkMemoryAllocateFlagsInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_FLAGS_INFO);
  flags.flags = VK_MEMORY_ALLOCATE_DEVICE_ADDRESS_BIT;
  auto allocation = vkRecord<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
  allocation.pNext = &flags;
  allocation.allocationSize = requirements.size;
  allocation.memoryTypeIndex = choice.index;
  detail::DeviceMemory& memory = record.device.memory;
  // Whether the chosen type is host-coherent is kept with the memory.
  const VkMemoryPropertyFlags properties = device.memoryProperties.memoryTypes[choice.index].propertyFlags;
  bool made = device.checkResult(vkAllocateMemory(device.device, &allocation, nullptr, &memory.memory),
                                 name + ": reserving memory");
  if (made) {
    memory.size = requirements.size;
    memory.coherent = (properties & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
    made = device.checkResult(vkBindBufferMemory(device.device, record.device.buffer, memory.memory, 0),
                              name + ": binding a buffer's memory");
  }
  if (made && memoryKind == 1) {
    made = device.checkResult(vkMapMemory(device.device, memory.memory, 0, VK_WHOLE_SIZE, 0, &memory.mapped),
                              name + ": mapping memory");
  }
  if (!made) {
    destroyRayBuffer(record);
    return false;
  }
  auto address = vkRecord<VkBufferDeviceAddressInfo>(VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO);
  address.buffer = record.device.buffer;
  record.deviceAddress = bufferAddressFn(device.device, &address);
  // The asked size (at least 16 bytes), which may be less than `memory.size`, the driver's
  // requirement.
  record.bufferBytes = size;
  device.nameObject(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(record.device.buffer), name);
  return true;
}

void VulkanRayScene::State::destroyRayBuffer(RayBuffer& record) {
  deviceState->destroyBuffer(record.device);
  record = {};
}

// The structure takes the whole of a device-local storage buffer of `bytes`; a failure destroys
// that buffer again. Every structure made adds its buffer's bytes to `structureBytes`.
bool VulkanRayScene::State::makeStructure(std::uint64_t bytes, VkAccelerationStructureTypeKHR type,
                                          BuiltStructure& structure, const std::string& name) {
  if (!makeRayBuffer(bytes, VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR, 0, structure.storageBuffer,
                     name)) {
    return false;
  }
  auto info = vkRecord<VkAccelerationStructureCreateInfoKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR);
  info.buffer = structure.storageBuffer.device.buffer;
  info.size = structure.storageBuffer.bufferBytes;
  info.type = type;
  detail::DeviceState& device = *deviceState;
  if (!device.checkResult(createStructureFn(device.device, &info, nullptr, &structure.structureHandle),
                          name + ": making its acceleration structure")) {
    structure.structureHandle = VK_NULL_HANDLE;
    structure.trackedStorage.reset();
    destroyRayBuffer(structure.storageBuffer);
    return false;
  }
  auto address = vkRecord<VkAccelerationStructureDeviceAddressInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_DEVICE_ADDRESS_INFO_KHR);
  address.accelerationStructure = structure.structureHandle;
  structure.structureAddress = structureAddressFn(device.device, &address);
  device.nameObject(VK_OBJECT_TYPE_ACCELERATION_STRUCTURE_KHR,
                    reinterpret_cast<std::uint64_t>(structure.structureHandle), name);
  structureBytes += structure.storageBuffer.bufferBytes;
  return true;
}

// Safe to call on a structure whose handle was never made. The subtraction is clamped at zero so
// the count cannot wrap.
void VulkanRayScene::State::destroyStructure(BuiltStructure& structure) {
  if (structure.structureHandle != VK_NULL_HANDLE) {
    destroyStructureFn(deviceState->device, structure.structureHandle, nullptr);
    structureBytes -= std::min(structureBytes, structure.storageBuffer.bufferBytes);
  }
  structure.structureHandle = VK_NULL_HANDLE;
  structure.structureAddress = 0;
  structure.trackedStorage.reset();
  destroyRayBuffer(structure.storageBuffer);
}

// Keeps the slot's buffer while it holds one record per mesh. Otherwise it makes room for twice
// the mesh count, at least 16: 20 meshes give 40 records. The old buffer goes first, so a failed
// make leaves the slot with none and a capacity of 0, and the next call tries again.
bool VulkanRayScene::State::reserveMeshRecords(FrameSlot& slot, unsigned index) {
  if (slot.meshRecordCapacity >= meshList.size() && slot.meshRecords.buffer != VK_NULL_HANDLE) return true;
  deviceState->destroyBuffer(slot.meshRecords);
  const std::uint64_t capacity = std::max<std::uint64_t>(16, 2 * meshList.size());
  const std::string name = "the ray-traced scene's mesh records, slot " + std::to_string(index + 1);
  const bool made = deviceState->makeBuffer(capacity * kMeshRecordBytes, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                                            detail::MemoryKind::Upload, slot.meshRecords, name);
  slot.meshRecordCapacity = made ? capacity : 0;
  return made;
}

// All or nothing: the new scratch buffers are made while the old ones still stand, and swapped in only when all
// three were made. A failure leaves the old ones and marks the scene unusable, since its meshes may need more.
bool VulkanRayScene::State::reserveScratch() {
  const std::uint64_t align = scratchAlignment();
  // Alignment 256 with 1000 bytes of top scratch needs 256 + 1024 = 1280 bytes; each mesh that is
  // not still adds its update scratch, rounded up. The leading alignment leaves room to round the
  // buffer's start address up. Still meshes add nothing, because `buildBottom` gives each build
  // its own temporary scratch.
  std::uint64_t need = align + roundUpTo(topScratchBytes, align);
  for (const Mesh& mesh : meshList) {
    if (mesh.meshKind != RayMeshKind::Still) need += roundUpTo(mesh.updateScratchBytes, align);
  }
  // Every slot is grown to the same size together, so slot 0 stands for all of them.
  if (frameSlots[0].scratchBuffer.bufferBytes >= need) return true;
  {
    // The queue is drained under the submit lock before any old scratch is destroyed below, so no
    // submitted work still uses it.
    std::lock_guard lock(deviceState->submitLock);
    vkQueueWaitIdle(deviceState->queue);
  }
  std::array<RayBuffer, kRaySceneSlots> grown{};
  for (unsigned k = 0; k < kRaySceneSlots; ++k) {
    if (!makeRayBuffer(need, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, 0, grown[k],
                       "the ray-traced scene's scratch, slot " + std::to_string(k + 1))) {
      // Entries not made yet are still empty records.
      for (RayBuffer& made : grown) destroyRayBuffer(made);
      unusable = true;
      return false;
    }
  }
  for (unsigned k = 0; k < kRaySceneSlots; ++k) {
    FrameSlot& slot = frameSlots[k];
    // The old tracked storage is dropped before its buffer is destroyed, and new tracked storage
    // is made for the new buffer.
    slot.scratchTracked.reset();
    destroyRayBuffer(slot.scratchBuffer);
    slot.scratchBuffer = grown[k];
    slot.scratchTracked = makeTrackedStorage(*deviceState, slot.scratchBuffer,
                                             "the ray-traced scene's scratch, slot " + std::to_string(k + 1), false);
  }
  return true;
}

// Makes a device-local buffer that builds, shaders and copies can use, and fills it with
// `vertices` through an upload staging buffer and a one-off copy. The barrier orders the copy's
// writes before any later command's reads and writes. Null on any failure.
std::shared_ptr<DeformBuffer> VulkanRayScene::State::makeDeformBuffer(std::span<const RayVertex> vertices,
                                                                      const std::string& name) {
  const std::uint64_t bytes = vertices.size_bytes();
  RayBuffer record;
  if (!makeRayBuffer(bytes,
                     VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                         VK_BUFFER_USAGE_TRANSFER_DST_BIT | kBuildInput,
                     0, record, name)) {
    return nullptr;
  }
  auto buffer = std::make_shared<DeformBuffer>(*deviceState, record, bytes, name);
  buffer->setSelf(buffer);
  detail::DeviceBuffer staging;
  if (!deviceState->makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, detail::MemoryKind::Upload, staging,
                               name + ": its first shape's staging")) {
    return nullptr;
  }
  // Staging buffers are upload memory, so they are mapped and take a plain copy.
  std::memcpy(staging.memory.mapped, vertices.data(), bytes);
  const VkBuffer target = record.device.buffer;
  const bool copied = deviceState->runOnce(
      [&](VkCommandBuffer commands) {
        VkBufferCopy region{0, 0, bytes};
        vkCmdCopyBuffer(commands, staging.buffer, target, 1, &region);
        detail::recordBufferBarrier(
            commands, target,
            {true, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
             VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT});
      },
      name + ": its first shape");
  // The staging buffer is destroyed after `runOnce` returns, whether or not the copy succeeded.
  deviceState->destroyBuffer(staging);
  return copied ? buffer : nullptr;
}

// Describes copy `copy` of a mesh as one opaque triangle geometry. Each vertex is read as three
// 32-bit floats at a stride of `sizeof(RayVertex)`. Every copy shares the one index buffer.
VkAccelerationStructureGeometryKHR VulkanRayScene::State::meshGeometry(const Mesh& mesh, unsigned copy) const {
  auto geometry = vkRecord<VkAccelerationStructureGeometryKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
  geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
  geometry.flags = VK_GEOMETRY_OPAQUE_BIT_KHR;
  auto& triangles = geometry.geometry.triangles;
  triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
  triangles.vertexFormat = VK_FORMAT_R32G32B32_SFLOAT;
  triangles.vertexData.deviceAddress = mesh.vertexCopies[copy].deviceAddress;
  triangles.vertexStride = sizeof(RayVertex);
  // `meshFits` guarantees at least one vertex, so this cannot wrap.
  triangles.maxVertex = mesh.vertexCount - 1;
  triangles.indexType = VK_INDEX_TYPE_UINT32;
  triangles.indexData.deviceAddress = mesh.indexBuffer.deviceAddress;
  return geometry;
}

// Builds one bottom level for each copy of the mesh. Still meshes prefer fast tracing and cannot
// be updated; other kinds allow updates and prefer fast builds. Each build gets its own scratch,
// freed once the one-off submission returns. On failure the caller drops what was made.
bool VulkanRayScene::State::buildBottom(Mesh& mesh) {
  const bool still = mesh.meshKind == RayMeshKind::Still;
  const std::uint64_t align = scratchAlignment();
  for (unsigned k = 0; k < copiesOf(mesh.meshKind); ++k) {
    const VkAccelerationStructureGeometryKHR geometry = meshGeometry(mesh, k);
    auto build = vkRecord<VkAccelerationStructureBuildGeometryInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
    build.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    build.flags = still ? VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR
                        : VK_BUILD_ACCELERATION_STRUCTURE_ALLOW_UPDATE_BIT_KHR |
                              VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
    build.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    build.geometryCount = 1;
    build.pGeometries = &geometry;
    // The size is worked out for the mesh's full triangle count.
    const auto sizes = buildSizes(*this, build, mesh.triangleCount);
    const std::string name = "the ray-traced mesh '" + mesh.meshName + "'" +
                             (still ? std::string() : ", copy " + std::to_string(k + 1));
    BuiltStructure& level = mesh.bottomLevels[k];
    if (!makeStructure(sizes.accelerationStructureSize, VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR, level,
                       name)) {
      return false;
    }
    RayBuffer scratch;
    // The extra `align` bytes let the start be rounded up and stay inside the buffer: with
    // alignment 256, an address 64 bytes past a boundary moves up by 192.
    if (!makeRayBuffer(align + sizes.buildScratchSize, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, 0, scratch,
                       name + "'s scratch")) {
      return false;
    }
    build.dstAccelerationStructure = level.structureHandle;
    build.scratchData.deviceAddress = roundUpTo(scratch.deviceAddress, align);
    VkAccelerationStructureBuildRangeInfoKHR range{mesh.triangleCount, 0, 0, 0};
    const VkAccelerationStructureBuildRangeInfoKHR* ranges = &range;
    const bool built = deviceState->runOnce(
        [&](VkCommandBuffer commands) { cmdBuildFn(commands, 1, &build, &ranges); }, name + ": building it");
    destroyRayBuffer(scratch);
    if (!built) return false;
    // Only meshes that can be updated record their largest update scratch, which `reserveScratch`
    // adds to every slot, and get tracked storage.
    if (!still) {
      mesh.updateScratchBytes = std::max(mesh.updateScratchBytes, sizes.updateScratchSize);
      level.trackedStorage = makeTrackedStorage(*deviceState, level.storageBuffer, name, true);
    }
  }
  return true;
}

// Walks all `kRaySceneSlots` entries whatever the mesh kind; entries never made are empty. For
// deformed meshes the records are cleared and the `DeformBuffer` pointers reset; the buffers are
// not destroyed here.
void VulkanRayScene::State::dropStructures(Mesh& mesh) {
  destroyRayBuffer(mesh.indexBuffer);
  for (unsigned k = 0; k < kRaySceneSlots; ++k) {
    destroyStructure(mesh.bottomLevels[k]);
    if (mesh.meshKind == RayMeshKind::Deformed) {
      mesh.vertexCopies[k] = {};
      mesh.lastShapeCopies[k] = {};
      mesh.deformedVertices[k].reset();
      mesh.deformedLastShapes[k].reset();
      continue;
    }
    // A still mesh's last shape is the same buffer as its vertices, so it is destroyed only once.
    if (mesh.lastShapeCopies[k].device.buffer != mesh.vertexCopies[k].device.buffer) {
      destroyRayBuffer(mesh.lastShapeCopies[k]);
    }
    mesh.lastShapeCopies[k] = {};
    destroyRayBuffer(mesh.vertexCopies[k]);
  }
}

namespace {

// Needs at least one vertex, whole triangles, and every index below the vertex count. For 4
// vertices, {0,1,2,2,3,4} fails because of the 4.
bool meshFits(std::size_t vertices, std::span<const std::uint32_t> indices) {
  if (vertices == 0 || indices.empty() || indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(), [&](std::uint32_t index) { return index < vertices; });
}

// For each copy: a deformed mesh gets two device-local deform buffers; a still mesh gets one
// mapped buffer that also serves as its last shape; any other kind gets two mapped buffers, both
// filled with `vertices`. A failure leaves the partial copies for `dropStructures`.
bool makeCopies(VulkanRayScene::State& state, VulkanRayScene::State::Mesh& mesh,
                std::span<const RayVertex> vertices) {
  const std::string named = "the ray-traced mesh '" + mesh.meshName + "''s ";
  const VkBufferUsageFlags usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | kBuildInput;
  for (unsigned k = 0; k < VulkanRayScene::State::copiesOf(mesh.meshKind); ++k) {
    if (mesh.meshKind == RayMeshKind::Deformed) {
      const std::string slot = ", slot " + std::to_string(k + 1);
      mesh.deformedVertices[k] = state.makeDeformBuffer(vertices, named + "vertices" + slot);
      mesh.deformedLastShapes[k] = state.makeDeformBuffer(vertices, named + "last shape" + slot);
      if (!mesh.deformedVertices[k] || !mesh.deformedLastShapes[k]) return false;
      mesh.vertexCopies[k] = mesh.deformedVertices[k]->record();
      mesh.lastShapeCopies[k] = mesh.deformedLastShapes[k]->record();
      continue;
    }
    if (!state.makeRayBuffer(vertices.size_bytes(), usage, 1, mesh.vertexCopies[k], named + "vertices")) return false;
    copyVertices(mesh.vertexCopies[k], vertices);
    if (mesh.meshKind == RayMeshKind::Still) {
      mesh.lastShapeCopies[k] = mesh.vertexCopies[k];
      continue;
    }
    if (!state.makeRayBuffer(vertices.size_bytes(), usage, 1, mesh.lastShapeCopies[k], named + "last shape")) {
      return false;
    }
    copyVertices(mesh.lastShapeCopies[k], vertices);
  }
  return true;
}

}  // namespace

// Answers the new mesh's index, or -1 after refusing. Only between frames: indices first, then
// vertex copies, then the bottom-level builds, and scratch growth last. Any failure removes the
// mesh and restores the triangle count.
int VulkanRayScene::addMesh(std::span<const RayVertex> vertices, std::span<const std::uint32_t> indices,
                            RayMeshKind kind, std::string name) {
  State& state = *state_;
  if (state.inFrame.load()) {
    state.deviceState->refuse("The ray-traced mesh '" + name +
                              "' was added inside a frame; a mesh is added at setup.  This is a fault in the program.");
    return -1;
  }
  if (!meshFits(vertices.size(), indices)) {
    state.deviceState->refuse("The ray-traced mesh '" + name + "' has " + std::to_string(vertices.size()) +
                              " vertices and " + std::to_string(indices.size()) +
                              " indices: none, a partial triangle, or an index past its vertices, so it was not "
                              "built and its instances are left out.  This is a fault in the program.");
    return -1;
  }
  State::Mesh mesh;
  mesh.meshName = std::move(name);
  mesh.meshKind = kind;
  mesh.vertexCount = static_cast<std::uint32_t>(vertices.size());
  mesh.triangleCount = static_cast<std::uint32_t>(indices.size() / 3);
  bool made = state.makeRayBuffer(indices.size_bytes(), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | kBuildInput, 1,
                                  mesh.indexBuffer, "the ray-traced mesh '" + mesh.meshName + "''s indices");
  if (made) std::memcpy(mesh.indexBuffer.mapped(), indices.data(), indices.size_bytes());
  made = made && makeCopies(state, mesh, vertices);
  // A moving mesh also keeps its vertices in processor memory.
  if (made && kind == RayMeshKind::Moving) mesh.shapeCopy.assign(vertices.begin(), vertices.end());
  if (!made || !state.buildBottom(mesh)) {
    state.dropStructures(mesh);
    return -1;
  }
  // Counted only after the builds succeed, so each failure path before this leaves the total
  // unchanged.
  state.triangleCount += mesh.triangleCount;
  state.meshList.push_back(std::move(mesh));
  // Grown after the push, since `reserveScratch` sums over `meshList`. On failure the mesh is
  // removed, but the `unusable` mark set by `reserveScratch` stays.
  if (!state.reserveScratch()) {
    state.dropStructures(state.meshList.back());
    state.triangleCount -= state.meshList.back().triangleCount;
    state.meshList.pop_back();
    return -1;
  }
  // The index is the mesh's position in `meshList`.
  return static_cast<int>(state.meshList.size() - 1);
}

}  // namespace lum::vulkan
