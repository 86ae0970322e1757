// Ray scenes on the software graphics: what makes a scene refused, meshes refused or added with their buffers
// and bottom levels, the scratch that grows for moving meshes, and the bytes of structures the scene holds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RaySceneFixture.h"

namespace lum {
namespace {


using vulkan::VulkanRayScene;
using Mesh = VulkanRayScene::State::Mesh;

// One whole triangle's corners over triangle()'s three vertices.
const std::vector<std::uint32_t> kOne{0, 1, 2};

class RaySceneMakingTest : public testing::RaySceneTest {
 protected:
  // Expects make to fail and returns its reason. That reason comes back only through `why`.
  std::string whyNot(std::uint64_t capacity) {
    std::string why;
    EXPECT_FALSE(VulkanRayScene::make(device(), capacity, why));
    return why;
  }
};

TEST_F(RaySceneMakingTest, ACapacityOutsideTheDevicesInstanceCountIsRefused) {
  // The device's instance limit sets the accepted range: 1 to maxInstances.
  const std::uint64_t most = state().facts.maxInstances;
  ASSERT_GT(most, 0u);
  const std::string takes = ", and " + state().facts.deviceName + " takes from 1 to " + std::to_string(most) +
                            " in one scene.  This is a fault in the program.";
  // Both edges are checked: 0 is below the range, and maxInstances + 1 is one past it.
  EXPECT_EQ(whyNot(0), "A ray-traced scene was asked for 0 instances" + takes);
  EXPECT_EQ(whyNot(most + 1), "A ray-traced scene was asked for " + std::to_string(most + 1) + " instances" + takes);
  // A refused make records no refusal; its reason travels only in `why`.
  EXPECT_TRUE(refusals().empty());
}

class RaySceneWithoutRayQueryTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // The device is made without ray query even though it is offered, so the scene is refused
    // because the device was not asked for it.
    options_.useRayQuery = false;
    DeviceTest::SetUp();
  }
};

TEST_F(RaySceneWithoutRayQueryTest, ASceneOnADeviceMadeWithoutRayQuerySaysTheEffectAsksFirst) {
  ASSERT_TRUE(state().facts.rayQueryOffered);
  std::string why;
  EXPECT_FALSE(VulkanRayScene::make(device(), 4, why));
  // Only the start of the reason and its ending are compared; the part in between is not checked.
  EXPECT_EQ(why.rfind("A ray-traced scene cannot be made: it needs Vulkan's ray query (", 0), 0u) << why;
  const std::string ending = "asks Capabilities::rayQuery first.";
  EXPECT_EQ(why.substr(why.size() - ending.size()), ending) << why;
}

TEST_F(RaySceneMakingTest, MeshesThatAreNotWholeTrianglesOverTheirVerticesAreRefused) {
  auto made = scene(4);
  ASSERT_TRUE(made);
  struct Case {
    std::size_t vertices;
    std::vector<std::uint32_t> indices;
    std::string counts;
  };
  // Cases: two indices (a partial triangle), index 3 past three vertices, no vertices, and no
  // indices.
  const Case cases[] = {
      {3, {0, 1}, "3 vertices and 2 indices"},
      {3, {0, 1, 3}, "3 vertices and 3 indices"},
      {0, {0, 1, 2}, "0 vertices and 3 indices"},
      {3, {}, "3 vertices and 0 indices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    // forget() before each case makes onlyRefusal see this case's refusal alone.
    forget();
    const std::vector<RayVertex> vertices(c.vertices);
    EXPECT_EQ(made->addMesh(vertices, c.indices, RayMeshKind::Still, "broken"), -1);
    EXPECT_EQ(onlyRefusal(), "The ray-traced mesh 'broken' has " + c.counts +
                                 ": none, a partial triangle, or an index past its vertices, so it was not built and "
                                 "its instances are left out.  This is a fault in the program.");
  }
  // Refused meshes take no index, so the next whole mesh still gets 0 and triangleCount counts
  // only its one triangle.
  EXPECT_EQ(made->state()->meshList.size(), 0u);
  EXPECT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "whole"), 0);
  EXPECT_EQ(made->state()->triangleCount, 1u);
}

TEST_F(RaySceneMakingTest, AMeshIsAddedOnlyOutsideAFrame) {
  auto made = scene(4);
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->acquireFrame());
  EXPECT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "late"), -1);
  EXPECT_EQ(onlyRefusal(),
            "The ray-traced mesh 'late' was added inside a frame; a mesh is added at setup.  This is a fault in the "
            "program.");
  made->endFrame();
  // The earlier refusal took no index, so the same name now gets index 0.
  EXPECT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "late"), 0);
}

TEST_F(RaySceneMakingTest, EachKindOfMeshHasItsOwnCopiesAndBottomLevels) {
  auto made = scene(4);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 1);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Deformed, "deformed"), 2);
  const std::vector<Mesh>& meshes = made->state()->meshList;

  const Mesh& still = meshes[0];
  EXPECT_TRUE(still.vertexCopies[0].made());
  // A still mesh has only copy 0. Its last shape is the same buffer as its vertices, since its
  // shape never changes, and it has a single bottom level.
  EXPECT_EQ(still.lastShapeCopies[0].device.buffer, still.vertexCopies[0].device.buffer);
  EXPECT_NE(still.bottomLevels[0].structureHandle, VK_NULL_HANDLE);
  for (unsigned k = 1; k < 3; ++k) {
    EXPECT_FALSE(still.vertexCopies[k].made());
    EXPECT_EQ(still.bottomLevels[k].structureHandle, VK_NULL_HANDLE);
  }

  // Moving and deformed meshes each hold a vertex copy and a last-shape copy in every one of the
  // three slots.
  for (const Mesh* mesh : {&meshes[1], &meshes[2]}) {
    SCOPED_TRACE(mesh->meshName);
    std::set<VkBuffer> buffers;
    for (unsigned k = 0; k < 3; ++k) {
      buffers.insert(mesh->vertexCopies[k].device.buffer);
      buffers.insert(mesh->lastShapeCopies[k].device.buffer);
      EXPECT_NE(mesh->bottomLevels[k].structureHandle, VK_NULL_HANDLE);
      ASSERT_TRUE(mesh->bottomLevels[k].trackedStorage);
      EXPECT_EQ(mesh->bottomLevels[k].trackedStorage->label(),
                "the ray-traced mesh '" + mesh->meshName + "', copy " + std::to_string(k + 1));
    }
    // The null handle is dropped so unmade buffers do not count as one. Six then proves all 3 × 2
    // buffers were made and are distinct.
    buffers.erase(VK_NULL_HANDLE);
    EXPECT_EQ(buffers.size(), 6u);
  }
  for (unsigned k = 0; k < 3; ++k) {
    const std::string slot = ", slot " + std::to_string(k + 1);
    ASSERT_TRUE(meshes[2].deformedVertices[k] && meshes[2].deformedLastShapes[k]);
    EXPECT_EQ(meshes[2].deformedVertices[k]->label(), "the ray-traced mesh 'deformed''s vertices" + slot);
    EXPECT_EQ(meshes[2].deformedLastShapes[k]->label(), "the ray-traced mesh 'deformed''s last shape" + slot);
    // A deformed mesh's vertex copy in each slot is its tracked buffer, not a separate buffer.
    EXPECT_EQ(meshes[2].vertexCopies[k].device.buffer, meshes[2].deformedVertices[k]->buffer());
  }
  // One triangle for each of the three meshes.
  EXPECT_EQ(made->state()->triangleCount, 3u);
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
}

TEST_F(RaySceneMakingTest, MovingMeshesGrowTheScratchOfEverySlotAndStillMeshesNever) {
  auto made = scene(4);
  ASSERT_TRUE(made);
  const auto& slots = made->state()->frameSlots;
  const auto scratchOf = [&] {
    return std::vector<std::uint64_t>{slots[0].scratchBuffer.bufferBytes, slots[1].scratchBuffer.bufferBytes,
                                      slots[2].scratchBuffer.bufferBytes};
  };
  // The scratch sizes as make left them, before any mesh is added.
  const std::vector<std::uint64_t> first = scratchOf();
  const VkBuffer firstBuffer = slots[0].scratchBuffer.device.buffer;
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  // A still mesh neither grows the scratch nor replaces its buffer.
  EXPECT_EQ(scratchOf(), first);
  EXPECT_EQ(slots[0].scratchBuffer.device.buffer, firstBuffer);

  // Enough triangles that their refit needs scratch of its own.
  std::vector<RayVertex> many(3000);
  std::vector<std::uint32_t> corners(3000);
  for (std::uint32_t i = 0; i < 3000; ++i) {
    many[i].position = {static_cast<float>(i % 3), static_cast<float>(i / 3), 0.0f};
    corners[i] = i;
  }
  ASSERT_EQ(made->addMesh(many, corners, RayMeshKind::Moving, "moving"), 1);
  const std::vector<std::uint64_t> grown = scratchOf();
  // The moving mesh's refit needs scratch of its own. The first slot grows, and the other two
  // slots grow to the same size.
  ASSERT_GT(made->state()->meshList[1].updateScratchBytes, 0u);
  EXPECT_GT(grown[0], first[0]);
  EXPECT_EQ(grown[1], grown[0]);
  EXPECT_EQ(grown[2], grown[0]);
  for (unsigned k = 0; k < 3; ++k) {
    // Each slot's tracker follows the grown buffer rather than the one it replaced.
    ASSERT_TRUE(slots[k].scratchTracked);
    EXPECT_EQ(slots[k].scratchTracked->buffer(), slots[k].scratchBuffer.device.buffer);
  }
}

TEST_F(RaySceneMakingTest, StructureBytesRiseAndFallWithTheStructures) {
  auto made = scene(2);
  ASSERT_TRUE(made);
  VulkanRayScene::State& held = *made->state();
  std::uint64_t tops = 0;
  // With no meshes yet, structureBytes is exactly the three slots' top-level storage.
  for (const auto& slot : held.frameSlots) tops += slot.topLevel.storageBuffer.bufferBytes;
  EXPECT_EQ(held.structureBytes, tops);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 0);
  std::uint64_t bottoms = 0;
  // The moving mesh adds the storage of its three bottom levels.
  for (const auto& level : held.meshList[0].bottomLevels) bottoms += level.storageBuffer.bufferBytes;
  EXPECT_EQ(held.structureBytes, tops + bottoms);
  // dropStructures subtracts that storage again and nulls each bottom level's handle.
  held.dropStructures(held.meshList[0]);
  EXPECT_EQ(held.structureBytes, tops);
  for (const auto& level : held.meshList[0].bottomLevels) EXPECT_EQ(level.structureHandle, VK_NULL_HANDLE);
  held.meshList.clear();
}

}  // namespace
}  // namespace lum

namespace lum {
namespace {

// Without the validation layer, which would stop a buffer larger than the graphics' memory before the driver
// refuses it.
class RaySceneGrowthTest : public testing::DeviceTest {};

TEST_F(RaySceneGrowthTest, ScratchThatCannotGrowKeepsTheOldBuffersAndRefusesLaterBuilds) {
  std::string why;
  auto made = VulkanRayScene::make(device(), 1, why);
  ASSERT_TRUE(made) << why;
  ASSERT_EQ(made->addMesh(testing::RaySceneTest::triangle(1), kOne, RayMeshKind::Moving, "moving"), 0);
  VulkanRayScene::State& held = *made->state();
  std::vector<VkBuffer> before;
  for (const auto& slot : held.frameSlots) before.push_back(slot.scratchBuffer.device.buffer);
  const std::uint64_t bytes = held.frameSlots[0].scratchBuffer.bufferBytes;
  // 1 << 44 bytes, which is 16 TiB, is asked for each refit; this is larger than the graphics
  // memory, so the scratch cannot grow.
  held.meshList[0].updateScratchBytes = std::uint64_t{1} << 44;
  forget();
  // The failed grow marks the scene unusable and records a refusal.
  EXPECT_FALSE(held.reserveScratch());
  EXPECT_TRUE(held.unusable);
  EXPECT_FALSE(refusals().empty());
  for (unsigned k = 0; k < 3; ++k) {
    // Each slot keeps its old buffer, size and tracker, so the previous scratch stays in place.
    EXPECT_EQ(held.frameSlots[k].scratchBuffer.device.buffer, before[k]);
    EXPECT_EQ(held.frameSlots[k].scratchBuffer.bufferBytes, bytes);
    ASSERT_TRUE(held.frameSlots[k].scratchTracked);
  }
  forget();
  // The frame still begins and takes its instances; only encodeBuild refuses.
  ASSERT_TRUE(made->acquireFrame());
  const vulkan::TracedInstance one;
  ASSERT_TRUE(made->placeInstances(std::span(&one, 1)));
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  EXPECT_FALSE(made->encodeBuild(*frame));
  EXPECT_EQ(onlyRefusal(),
            "A ray-traced scene whose scratch memory could not grow was to be built, so nothing was built and "
            "nothing traces it.");
  // inFrame is cleared even though the build was refused.
  EXPECT_FALSE(held.inFrame.load());
  made->endFrame();
}

}  // namespace
}  // namespace lum
