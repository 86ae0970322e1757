// Traced scenes through the frame passes on the software graphics: a moving mesh traced over six frames in
// flight, deformable buffers handed out only inside a traced frame, updates and their refusals, begins and
// builds out of turn, and the scene buffers as live views of the slot in use.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "RaySceneFixture.h"
#include "render/KernelScope.h"
#include "render/vulkan/ComputeDevice.h"

namespace lum {
namespace {

// Indices of the single triangle used as the index list of every mesh here.
const std::vector<std::uint32_t> kOne{0, 1, 2};

// Each test gets a traced scene made on the fixture's device, and keeps it also as the Vulkan type
// so it can look at the slot in use and at the scene buffers.
class TracedSceneTest : public testing::RaySceneTest {
 protected:
  void SetUp() override {
    RaySceneTest::SetUp();
    // Without a device, no scene is made.
    if (!device_) return;
    made_ = device().makeTracedScene(2);
    door_ = dynamic_cast<vulkan::DoorTracedScene*>(made_.get());
    // A scene of any other type fails the test at setup.
    ASSERT_NE(door_, nullptr);
  }
  // The scene goes before the device it was made on.
  void TearDown() override {
    made_.reset();
    RaySceneTest::TearDown();
  }

  // runFrame is given the work to record in one frame, and its result tells whether that frame
  // ran.
  bool inFrame(const std::function<void(FramePasses&)>& fill) { return runFrame(fill); }

  std::shared_ptr<TracedScene> made_;
  vulkan::DoorTracedScene* door_ = nullptr;
};

// Copies the first count vertices out of a buffer's mapped memory, so that a mesh's stored shape
// can be compared.
std::vector<RayVertex> shapeOf(const vulkan::RayBuffer& buffer, std::size_t count) {
  std::vector<RayVertex> shape(count);
  std::memcpy(shape.data(), buffer.mapped(), count * sizeof(RayVertex));
  return shape;
}

// Each frame moves the triangle 4 texels right of the last and tags its instance with the frame
// number, so a frame read back late still shows its own shape; the slots taken must run 0, 1, 2
// and then start again.
TEST_F(TracedSceneTest, AMovingMeshTracedOverSixFramesInFlightTakesTheSlotsInTurn) {
  ASSERT_EQ(made_->addMesh(triangle(32.25f), kOne, RayMeshKind::Moving, "moving"), 0);
  struct InFlight {
    std::unique_ptr<vulkan::Frame> frame;
    std::shared_ptr<PixelsBack> back;
    std::shared_ptr<RenderTarget> target;
    unsigned number;
  };
  std::deque<InFlight> frames;
  std::vector<unsigned> slots;
  // Waits for the oldest frame and checks row 2 of what it read back: hits at the shifted left
  // edge and 20 texels on are (1, 0, 0, frame number), and the texel just left of the edge is a
  // miss of -1.
  const auto finish = [&](InFlight& oldest) {
    SCOPED_TRACE(oldest.number);
    ASSERT_TRUE(oldest.frame->wait());
    ASSERT_TRUE(oldest.back && oldest.back->ready);
    const std::vector<float> floats = floatsOf(*oldest.back);
    const unsigned offset = oldest.number * 4;
    for (unsigned x : {offset, offset + 20}) {
      // Pixels are 4 floats in rows of 64, so texel x of row 2 begins at (2 * 64 + x) * 4.
      const float* pixel = &floats[(2 * 64 + x) * 4];
      EXPECT_EQ(pixel[0], 1.0f) << x;
      EXPECT_EQ(pixel[1], 0.0f);
      EXPECT_EQ(pixel[2], 0.0f);
      EXPECT_EQ(pixel[3], static_cast<float>(oldest.number));
    }
    if (offset > 0) {
      EXPECT_EQ(floats[(2 * 64 + offset - 1) * 4], -1.0f);
    }
  };
  for (unsigned number = 0; number < 6; ++number) {
    // At most three frames are kept in flight: the oldest is finished before a fourth is made.
    if (frames.size() == 3) {
      finish(frames.front());
      frames.pop_front();
    }
    InFlight made{device().newFrame(), nullptr,
                  device().createRenderTarget(describePicture(64, 64, PixelFormat::RGBA32Float)), number};
    {
      std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), *made.frame, nullptr, screenReads_);
      ASSERT_TRUE(passes->beginTracedScene(*made_));
      // The slot is recorded as soon as the frame has begun the scene.
      slots.push_back(door_->currentSlot());
      vulkan::TracedInstance instance;
      instance.user0 = number;
      // The mesh is updated and the instance placed after the begin and before the build.
      ASSERT_TRUE(made_->updateMesh(0, triangle(32.25f, static_cast<float>(number * 4))));
      ASSERT_TRUE(made_->placeInstances(std::span(&instance, 1)));
      ASSERT_TRUE(passes->buildTracedScene(*made_));
      target_ = made.target;
      made.back = trace(*passes, "raysSceneFragment",
                        [&](PassScope& scope) { scope.setFragmentTracedScene(made_, 0, 1, 2); });
    }
    // The frame is submitted and not waited for, so later frames are recorded while it runs.
    ASSERT_TRUE(made.frame->submit());
    frames.push_back(std::move(made));
  }
  // The frames still in flight are finished last.
  for (InFlight& rest : frames) finish(rest);
  EXPECT_EQ(slots, (std::vector<unsigned>{0, 1, 2, 0, 1, 2}));
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
}

// Deformable buffers are given only for a mesh of the deformed kind, and only while a traced frame
// has begun the scene; before that, a still or moving mesh or one that does not exist gives
// nothing.
TEST_F(TracedSceneTest, DeformableBuffersAreHandedOutForDeformedMeshesInsideATracedFrameOnly) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 1);
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Deformed, "deformed"), 2);
  EXPECT_FALSE(made_->deformVertices(2));
  EXPECT_FALSE(made_->deformLastShape(2));
  std::vector<std::shared_ptr<Buffer>> handed;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(inFrame([&](FramePasses& passes) {
      ASSERT_TRUE(passes.beginTracedScene(*made_));
      EXPECT_FALSE(made_->deformVertices(0));
      EXPECT_FALSE(made_->deformVertices(1));
      EXPECT_FALSE(made_->deformVertices(3));
      std::shared_ptr<Buffer> vertices = made_->deformVertices(2);
      ASSERT_TRUE(vertices && made_->deformLastShape(2));
      // The buffer holds the triangle's vertices in 96 bytes.
      EXPECT_EQ(vertices->length(), 96u);
      // The vertices to write and the last shape are separate buffers.
      EXPECT_NE(vertices, made_->deformLastShape(2));
      handed.push_back(vertices);
    }));
  }
  // Each frame was handed its own buffer of vertices.
  EXPECT_NE(handed[0], handed[1]);
  EXPECT_TRUE(refusals().empty());
}

// A kernel shifts the deformed mesh's vertices before the build, so the left edge that was hit at
// x 2 is now a miss and x 18 is hit, and a note records the refit of the mesh's vertices in slot
// 1.
TEST_F(TracedSceneTest, AMeshAKernelDeformsIsRefittedBeforeItIsTraced) {
  std::string why;
  std::unique_ptr<vulkan::ComputeDevice> compute = vulkan::makeComputeDevice(device(), options_.shaderFolder, why);
  ASSERT_TRUE(compute) << why;
  device().attachCompute(compute.get());
  compute_ = compute.get();
  ASSERT_EQ(made_->addMesh(triangle(32.25f), kOne, RayMeshKind::Deformed, "deformed"), 0);
  std::shared_ptr<KernelPipeline> shift = device().makeKernel("raysShiftKernel");
  ASSERT_TRUE(shift);
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(inFrame([&](FramePasses& passes) {
    ASSERT_TRUE(passes.beginTracedScene(*made_));
    std::shared_ptr<Buffer> vertices = made_->deformVertices(0);
    ASSERT_TRUE(vertices);
    {
      std::unique_ptr<KernelScope> scope = passes.kernelPass({"shift", {vertices.get()}, {}, {}});
      ASSERT_TRUE(scope);
      scope->setPipeline(shift);
      scope->setBuffer(vertices, 0);
      // Three threads, one for each of the triangle's vertices, in a single group of 64.
      scope->dispatchThreads({3, 1, 1}, {64, 1, 1});
    }
    const vulkan::TracedInstance one;
    ASSERT_TRUE(made_->placeInstances(std::span(&one, 1)));
    ASSERT_TRUE(passes.buildTracedScene(*made_));
    back = trace(passes, "raysSceneFragment", [&](PassScope& scope) { scope.setFragmentTracedScene(made_, 0, 1, 2); });
  }));
  ASSERT_TRUE(back && back->ready);
  const std::vector<float> floats = floatsOf(*back);
  EXPECT_EQ(floats[(2 * 64 + 2) * 4], -1.0f);
  EXPECT_EQ(floats[(2 * 64 + 18) * 4], 1.0f);
  EXPECT_TRUE(noteHas("the ray-traced scene's refits: buffer 'the ray-traced mesh 'deformed''s vertices, slot 1'"))
      << ::testing::PrintToString(notes_);
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
  // The compute device dies at the end of this body, so the device and fixture let go of it and
  // the scene is released while it still exists.
  device().attachCompute(nullptr);
  compute_ = nullptr;
  made_.reset();
}

TEST_F(TracedSceneTest, TwoUpdatesInOneFrameKeepTheFirstAsTheLastShape) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Moving, "moving"), 0);
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Deformed, "deformed"), 1);
  // The top-level buffer of the binding leads to the scene's state, which the checks below read.
  const auto buffers = door_->binding();
  ASSERT_TRUE(inFrame([&](FramePasses& passes) {
    ASSERT_TRUE(passes.beginTracedScene(*made_));
    EXPECT_TRUE(made_->updateMesh(0, triangle(2)));
    EXPECT_TRUE(made_->updateMesh(0, triangle(3)));
    const auto* state = static_cast<const vulkan::VulkanRayScene::State*>(
        vulkan::detail::bufferAccess(*buffers[0])->scene());
    const auto& mesh = state->meshList[0];
    // Within one frame the last shape keeps the first update (2) while the vertices hold the
    // second (3).
    EXPECT_EQ(shapeOf(mesh.lastShapeCopies[0], 3)[1].position[0], 2.0f);
    EXPECT_EQ(shapeOf(mesh.vertexCopies[0], 3)[1].position[0], 3.0f);
    EXPECT_TRUE(refusals().empty());
    const std::string refusal =
        "A moving ray-traced mesh was updated out of turn, with the wrong number of vertices, or is one a kernel "
        "deforms (it is written through deformVertices), so it keeps last frame's shape.  This is a fault in the "
        "program.";
    // Updating a deformed mesh, then a moving mesh with 4 vertices, are each refused with the same
    // sentence.
    EXPECT_FALSE(made_->updateMesh(1, triangle(2)));
    EXPECT_EQ(onlyRefusal(), refusal);
    forget();
    EXPECT_FALSE(made_->updateMesh(0, std::vector<RayVertex>(4)));
    EXPECT_EQ(onlyRefusal(), refusal);
  }));
  forget();
  // Outside a frame an update is out of turn and is refused with one sentence.
  EXPECT_FALSE(made_->updateMesh(0, triangle(2)));
  EXPECT_EQ(refusals().size(), 1u);
}

TEST_F(TracedSceneTest, ASecondBeginInOneFrameIsRefusedAndTheFirstKeepsItsSlot) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  ASSERT_TRUE(inFrame([&](FramePasses& passes) {
    ASSERT_TRUE(passes.beginTracedScene(*made_));
    // A second begin in the same frame is refused, and the slot taken by the first stays 0, so the
    // build still succeeds.
    EXPECT_FALSE(passes.beginTracedScene(*made_));
    EXPECT_EQ(onlyRefusal().rfind("A ray-traced frame was begun while the last one was still being made", 0), 0u);
    EXPECT_EQ(door_->currentSlot(), 0u);
    const vulkan::TracedInstance one;
    EXPECT_TRUE(made_->placeInstances(std::span(&one, 1)));
    EXPECT_TRUE(passes.buildTracedScene(*made_));
  }));
  ASSERT_TRUE(inFrame([&](FramePasses& passes) { ASSERT_TRUE(passes.beginTracedScene(*made_)); }));
  // The next frame takes the next slot.
  EXPECT_EQ(door_->currentSlot(), 1u);
}

TEST_F(TracedSceneTest, ABuildWithoutABeginIsRefusedAndRecordsNothing) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  ASSERT_TRUE(inFrame([&](FramePasses& passes) { EXPECT_FALSE(passes.buildTracedScene(*made_)); }));
  EXPECT_EQ(onlyRefusal(),
            "A ray-traced scene was to be built in a frame that had not taken its slot "
            "(FramePasses::beginTracedScene), so nothing was built and nothing traces it.  This is a fault in the "
            "program.");
  // No notes means nothing was recorded for the build.
  EXPECT_TRUE(notes_.empty());
}

TEST_F(TracedSceneTest, AnUnknownKindOfMeshIsStill) {
  // A value outside the named kinds is treated as a still mesh; the triangle is counted and its
  // structure takes up bytes.
  const int mesh = made_->addMesh(triangle(1), kOne, static_cast<RayMeshKind>(7), "seven");
  ASSERT_EQ(mesh, 0);
  const auto* state =
      static_cast<const vulkan::VulkanRayScene::State*>(vulkan::detail::bufferAccess(*door_->binding()[0])->scene());
  EXPECT_EQ(state->meshList[0].meshKind, RayMeshKind::Still);
  EXPECT_EQ(made_->triangleCount(), 1u);
  EXPECT_GT(made_->structureBytes(), 0u);
}

TEST_F(TracedSceneTest, SceneBuffersShowTheSlotInUseAndTheTopLevelOnceBuilt) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  const auto buffers = door_->binding();
  const vulkan::detail::BufferAccess* top = vulkan::detail::bufferAccess(*buffers[0]);
  const vulkan::detail::BufferAccess* records = vulkan::detail::bufferAccess(*buffers[1]);
  const vulkan::detail::BufferAccess* meshes = vulkan::detail::bufferAccess(*buffers[2]);
  ASSERT_TRUE(top && records && meshes);
  EXPECT_NE(top->scene(), nullptr);
  EXPECT_EQ(records->scene(), nullptr);
  EXPECT_EQ(meshes->scene(), nullptr);
  // The sizes of the records and meshes buffers are checked against fixed counts; only the
  // top-level buffer carries the scene.
  EXPECT_EQ(records->size(), 2u * 160u);
  EXPECT_EQ(meshes->size(), 16u * 32u);
  std::vector<VkBuffer> seen;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(inFrame([&](FramePasses& passes) {
      ASSERT_TRUE(passes.beginTracedScene(*made_));
      // After a begin the top level has no structure until the build.
      EXPECT_EQ(top->structure(), VK_NULL_HANDLE);
      const vulkan::TracedInstance one;
      ASSERT_TRUE(made_->placeInstances(std::span(&one, 1)));
      ASSERT_TRUE(passes.buildTracedScene(*made_));
      EXPECT_NE(top->structure(), VK_NULL_HANDLE);
      seen.push_back(top->buffer());
    }));
  }
  // Each frame's top level is a different buffer.
  EXPECT_NE(seen[0], seen[1]);
  // The label names slot 2 after two frames, as the refit note names slot 1 in the first frame, so
  // the labels count slots from one.
  EXPECT_EQ(dynamic_cast<const vulkan::detail::SceneStorage*>(top)->structureStorage()->label(),
            "the ray-traced scene's top level, slot 2");
}

TEST_F(TracedSceneTest, ASceneLetGoInsideAFrameLastsUntilTheFrameCompletes) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  std::weak_ptr<TracedScene> watch = made_;
  ASSERT_TRUE(inFrame([&](FramePasses& passes) {
    ASSERT_TRUE(passes.beginTracedScene(*made_));
    const vulkan::TracedInstance one;
    ASSERT_TRUE(made_->placeInstances(std::span(&one, 1)));
    ASSERT_TRUE(passes.buildTracedScene(*made_));
    // Letting go of the scene inside the frame does not free it; it lasts until the frame
    // completes.
    made_.reset();
    EXPECT_FALSE(watch.expired());
  }));
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(refusals().empty());
}

TEST_F(TracedSceneTest, AFrameThatBeganTheSceneAndBuiltNothingGivesItsSlotBackWhenItCompletes) {
  ASSERT_EQ(made_->addMesh(triangle(1), kOne, RayMeshKind::Still, "still"), 0);
  for (int frame = 0; frame < 5; ++frame) {
    // Each frame completes before the next begins, so five begins take slots 0, 1, 2, 0, 1 in turn
    // and the last leaves slot 1 in use.
    ASSERT_TRUE(inFrame([&](FramePasses& passes) { ASSERT_TRUE(passes.beginTracedScene(*made_)); }));
  }
  EXPECT_EQ(door_->currentSlot(), 1u);
  EXPECT_TRUE(refusals().empty());
}

}  // namespace
}  // namespace lum
