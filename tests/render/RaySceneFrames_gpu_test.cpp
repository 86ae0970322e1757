// The frames of a ray scene: slots taken in turn and given back, instances placed and refused, the shapes of
// moving meshes, and the build step's barriers (the top level ordered after the refits it reads).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RaySceneFixture.h"
#include "render/vulkan/TopLevel.h"

namespace lum {
namespace {


using vulkan::TracedInstance;
using vulkan::VulkanRayScene;

// The corner indices of one whole triangle over the three vertices that triangle() returns, shared
// by every mesh here that is not built by hand.
const std::vector<std::uint32_t> kOne{0, 1, 2};

// Adds helpers that build a scene in a frame of its own, list what placeInstances wrote into the
// current slot, and read a mesh's vertex copy straight from mapped memory.
class RaySceneFramesTest : public testing::RaySceneTest {
 protected:
  // Builds the scene in a frame of its own and waits for it; the frame gives the slot back when it completes.
  bool buildInFrame(VulkanRayScene& scene) {
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    // The release is registered before the build is encoded, so the slot taken by acquireFrame
    // comes back when this frame completes; without it a fourth frame in a test would find every
    // slot held and be refused.
    frame->whenDone([state = scene.state()] { vulkan::releaseSlot(*state); });
    const bool added = scene.encodeBuild(*frame);
    // The frame is submitted and waited on even when encodeBuild added nothing, so its completion
    // still runs the release above.
    const bool done = frame->submit() && frame->wait();
    notes_ = frame->barrierNotes();
    // True only when the build was encoded and the frame completed; the empty-frame test relies on
    // this returning false.
    return added && done;
  }

  // The custom index and the record's mesh index of each placed instance of the current slot.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> placed(VulkanRayScene& scene) {
    // The current slot is the one the last acquireFrame took, so this reads what that frame's
    // placeInstances wrote.
    const VulkanRayScene::State& state = *scene.state();
    const vulkan::FrameSlot& slot = state.frameSlots[state.currentSlot];
    // Both the instance buffer and the instance records are host-mapped, so the test reads the
    // placement without running a frame.
    const auto* instances = static_cast<const VkAccelerationStructureInstanceKHR*>(slot.instanceBuffer.mapped());
    const auto* records = static_cast<const std::uint8_t*>(slot.instanceRecords.memory.mapped);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    // Only the first placedCount entries belong to this placement.
    for (std::uint64_t i = 0; i < state.placedCount; ++i) {
      std::uint32_t mesh = 0;
      // Each record is kInstanceRecordBytes long and starts with the mesh index; memcpy reads
      // those 4 bytes without assuming their alignment.
      std::memcpy(&mesh, records + i * vulkan::kInstanceRecordBytes, 4);
      found.emplace_back(instances[i].instanceCustomIndex, mesh);
    }
    return found;
  }

  // Copies the three vertices from a host-mapped copy. Vertex 1's x is x + side, so it is 1 for
  // triangle(1) and 2 for triangle(2).
  static std::vector<RayVertex> shapeIn(const vulkan::RayBuffer& buffer) {
    std::vector<RayVertex> shape(3);
    std::memcpy(shape.data(), buffer.mapped(), sizeof(RayVertex) * 3);
    return shape;
  }
};

TEST_F(RaySceneFramesTest, FramesTakeTheSlotsInTurn) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  // Slots are taken in turn, 0, 1, 2 and back to 0. The fourth acquireFrame succeeds at once only
  // because each endFrame gave its slot back.
  for (std::uint64_t expected : {0u, 1u, 2u, 0u}) {
    ASSERT_TRUE(made->acquireFrame());
    EXPECT_EQ(made->state()->currentSlot, expected);
    made->endFrame();
  }
}

TEST_F(RaySceneFramesTest, AFrameBegunTwiceIsRefusedAndKeepsItsSlot) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->acquireFrame());
  // A second acquireFrame before encodeBuild or endFrame is refused.
  EXPECT_FALSE(made->acquireFrame());
  EXPECT_EQ(onlyRefusal(),
            "A ray-traced frame was begun while the last one was still being made, so this frame is skipped.  This is "
            "a fault in the program: each acquireFrame is followed by encodeBuild or endFrame.");
  // The refused call leaves the current slot where the first call put it.
  EXPECT_EQ(made->state()->currentSlot, 0u);
  made->endFrame();
  // Only one slot was taken: three more frames may begin at once.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(made->acquireFrame());
    // inFrame is cleared by hand rather than through endFrame, so each slot taken stays held as if
    // its frame were still running. All three succeed, which shows the refused call took no slot.
    made->state()->inFrame.store(false);
  }
  // The three held slots are given back so the scene is torn down with none outstanding.
  for (int i = 0; i < 3; ++i) vulkan::releaseSlot(*made->state());
}

TEST_F(RaySceneFramesTest, AFourthFrameWaitsForASlotAndIsSkippedWhenNoneComesBack) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  // Holds all three slots, as three frames still in flight would.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(made->acquireFrame());
    made->state()->inFrame.store(false);
  }
  // Another thread gives one slot back after 100 ms, well inside the longest wait. The
  // acquireFrame below blocks until then and succeeds with no refusal.
  std::thread completion([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    vulkan::releaseSlot(*made->state());
  });
  EXPECT_TRUE(made->acquireFrame());
  // Joined before the state is touched again, so the release has surely happened.
  completion.join();
  made->state()->inFrame.store(false);
  EXPECT_TRUE(refusals().empty());

  // All three slots are held again and nothing gives one back, so this acquire waits at least
  // kLongestSlotWaitMilliseconds before it is refused.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(made->acquireFrame());
  EXPECT_GE(std::chrono::steady_clock::now() - before,
            std::chrono::milliseconds(vulkan::kLongestSlotWaitMilliseconds));
  EXPECT_EQ(onlyRefusal(),
            "A ray-traced frame found all 3 of its scene's frame slots in frames that have not completed, and none "
            "came back in 2000 ms, so this frame is skipped.  This is a fault in the program: a frame that began the "
            "scene completes before the scene is begun a fourth time.");
  // Gives back the slots this test holds.
  for (int i = 0; i < 3; ++i) vulkan::releaseSlot(*made->state());
}

TEST_F(RaySceneFramesTest, InstancesUpToTheCapacityArePlacedAndOneMoreRefusesThemAll) {
  auto made = scene(3);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "one"), 0);
  std::vector<TracedInstance> instances(3);
  ASSERT_TRUE(made->acquireFrame());
  // Three default instances exactly fill a capacity of 3.
  EXPECT_TRUE(made->placeInstances(instances));
  EXPECT_EQ(made->state()->placedCount, 3u);
  instances.resize(4);
  // Four is one over the capacity. The whole placement is refused, and placedCount drops to 0
  // rather than keeping the three placed before.
  EXPECT_FALSE(made->placeInstances(instances));
  EXPECT_EQ(made->state()->placedCount, 0u);
  EXPECT_EQ(onlyRefusal(),
            "4 things were placed in a ray-traced scene made for 3, so none were placed this frame.  This is a fault "
            "in the program: the scene was made too small for what the effect grew to need.");
  std::unique_ptr<vulkan::Frame> frame = device().newFrame();
  // With nothing placed, encodeBuild adds nothing and does not mark the slot built.
  EXPECT_FALSE(made->encodeBuild(*frame));
  EXPECT_FALSE(made->state()->frameSlots[0].builtThisFrame);
  made->endFrame();
}

TEST_F(RaySceneFramesTest, InstancesOfMeshesThatDoNotExistAreLeftOutAndIndicesStayDense) {
  auto made = scene(4);
  ASSERT_TRUE(made);
  for (int m = 0; m < 3; ++m) ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "mesh"), m);
  std::vector<TracedInstance> instances(4);
  instances[0].meshIndex = 2;
  // Only meshes 0 to 2 exist, so index 5 names none.
  instances[1].meshIndex = 5;
  instances[2].meshIndex = 0;
  instances[3].meshIndex = 1;
  ASSERT_TRUE(made->acquireFrame());
  EXPECT_TRUE(made->placeInstances(instances));
  using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // Each pair is (custom index, mesh index). Instance 1 is skipped, and the custom indices still
  // run 0, 1, 2 with no gap, while the mesh indices follow the kept instances: 2, 0, 1.
  EXPECT_EQ(placed(*made), (Pairs{{0, 2}, {1, 0}, {2, 1}}));
  // Leaving out an instance of a missing mesh is not a refusal.
  EXPECT_TRUE(refusals().empty());
  made->endFrame();
}

TEST_F(RaySceneFramesTest, AMaskOf255IsPlacedAndOneOf256RefusesTheFrame) {
  auto made = scene(2);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "one"), 0);
  std::vector<TracedInstance> instances(2);
  ASSERT_TRUE(made->acquireFrame());
  // Two default-masked instances are placed.
  EXPECT_TRUE(made->placeInstances(instances));
  // 256 is one past the 8-bit limit of 255. The frame places nothing, even though the earlier call
  // placed two.
  instances[1].instanceMask = 256;
  EXPECT_FALSE(made->placeInstances(instances));
  EXPECT_EQ(made->state()->placedCount, 0u);
  // rfind at position 0 checks only that the refusal starts with this text.
  EXPECT_EQ(onlyRefusal().rfind("The ray-traced scene placed nothing this frame: an instance's mask is 256, and "
                                "Vulkan's is 8 bits (at most 255)",
                                0),
            0u);
  made->endFrame();
}

TEST_F(RaySceneFramesTest, InstancesPlacedOutsideAFrameAreIgnored) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  const TracedInstance one;
  // No acquireFrame came first, so the placement is refused.
  EXPECT_FALSE(made->placeInstances(std::span(&one, 1)));
  EXPECT_EQ(onlyRefusal(),
            "Ray-traced instances were placed outside a frame, and were ignored.  This is a fault in the program.");
}

TEST_F(RaySceneFramesTest, AMovingMeshLeftAloneShowsItsNewestShapeAsBothShapes) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 0);
  VulkanRayScene::State& held = *made->state();
  const TracedInstance one;
  // Frame 1 moves the mesh to its second shape, as the door's update does.
  ASSERT_TRUE(made->acquireFrame());
  // Does by hand what an update does: the new shape, with side 2, goes into shapeCopy and into
  // slot 0's vertex copy, and the mesh is marked updated.
  held.meshList[0].shapeCopy = triangle(2);
  std::memcpy(held.meshList[0].vertexCopies[0].mapped(), held.meshList[0].shapeCopy.data(), 96);
  held.meshList[0].updatedThisFrame = true;
  ASSERT_TRUE(made->placeInstances(std::span(&one, 1)));
  ASSERT_TRUE(buildInFrame(*made));
  // After the build, slot 0 shows the new shape, and its last-shape copy keeps the shape from
  // before the move (side 1).
  EXPECT_EQ(shapeIn(held.meshList[0].vertexCopies[0])[1].position[0], 2.0f);
  EXPECT_EQ(shapeIn(held.meshList[0].lastShapeCopies[0])[1].position[0], 1.0f);
  // Frame 2 leaves it alone: slot 1 shows the newest shape, still.
  ASSERT_TRUE(made->acquireFrame());
  ASSERT_TRUE(made->placeInstances(std::span(&one, 1)));
  ASSERT_TRUE(buildInFrame(*made));
  // With no update, both of slot 1's copies hold the newest shape, side 2, so the two shapes agree
  // and nothing appears to move.
  EXPECT_EQ(shapeIn(held.meshList[0].vertexCopies[1])[1].position[0], 2.0f);
  EXPECT_EQ(shapeIn(held.meshList[0].lastShapeCopies[1])[1].position[0], 2.0f);
}

TEST_F(RaySceneFramesTest, TheTopLevelIsOrderedAfterTheRefitsOfTheBottomLevelsItReads) {
  auto made = scene(2);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 1);
  std::vector<TracedInstance> instances(2);
  // Instance 0 keeps mesh 0 (still) and instance 1 uses mesh 1 (moving); only the moving mesh has
  // per-slot bottom levels to refit.
  instances[1].meshIndex = 1;
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(made->acquireFrame());
    ASSERT_TRUE(made->placeInstances(instances));
    ASSERT_TRUE(buildInFrame(*made));
    // A slot's second frame refits after the scratch its first top level wrote.
    EXPECT_EQ(noteHas("the ray-traced scene's refits: buffer 'the ray-traced scene's scratch"), frame == 3)
        << ::testing::PrintToString(notes_);
    bool ordered = false;
    for (const std::string& note : notes_) {
      // The copy number is the slot plus one: frames 0, 1, 2, 3 give copies 1, 2, 3, 1. A note
      // naming both the top level and this copy shows that the top level waits on that bottom
      // level's refit.
      ordered = ordered || (note.find("the ray-traced scene's top level") != std::string::npos &&
                            note.find("the ray-traced mesh 'moving', copy " + std::to_string(frame % 3 + 1)) !=
                                std::string::npos);
    }
    EXPECT_TRUE(ordered) << ::testing::PrintToString(notes_);
  }
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
}

TEST_F(RaySceneFramesTest, AStillSceneRecordsNoRefitsAndAnEmptyFrameBuildsNothing) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  const TracedInstance one;
  ASSERT_TRUE(made->acquireFrame());
  ASSERT_TRUE(made->placeInstances(std::span(&one, 1)));
  ASSERT_TRUE(buildInFrame(*made));
  // A still mesh is never refit, so no barrier note mentions refits.
  EXPECT_FALSE(noteHas("refits")) << ::testing::PrintToString(notes_);
  EXPECT_TRUE(made->state()->frameSlots[0].builtThisFrame);

  // The second frame places nothing.
  ASSERT_TRUE(made->acquireFrame());
  // The build fails, slot 1 is not marked built, and inFrame is still cleared, so the scene can
  // begin another frame.
  EXPECT_FALSE(buildInFrame(*made));
  EXPECT_FALSE(made->state()->frameSlots[1].builtThisFrame);
  EXPECT_FALSE(made->state()->inFrame.load());
}

}  // namespace
}  // namespace lum
