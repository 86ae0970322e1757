// The buffers a ray scene makes itself: how draws use its tracked storages, the size and the access side of a
// deformable buffer, and that a released deformable buffer leaves the device's set of written buffers.
#include <gtest/gtest.h>

#include <vector>

#include "RaySceneFixture.h"

namespace lum {
namespace {

using vulkan::RayBuffer;

class SceneBuffersTest : public testing::RaySceneTest {
 protected:
  // Compares addresses only and never dereferences the pointer, so it still works after the buffer
  // is released.
  bool tracked(const vulkan::detail::TrackedBuffer* buffer) {
    bool found = false;
    state().forEachTracked([&](vulkan::detail::TrackedBuffer& each) { found = found || &each == buffer; });
    return found;
  }
};

TEST_F(SceneBuffersTest, StorageOfAStructureIsTracedByDrawsAndScratchIsReadAsABuffer) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  const vulkan::FrameSlot& slot = made->state()->frameSlots[0];
  const vulkan::detail::BufferUse top = slot.topLevel.trackedStorage->drawUse();
  // The top level is read as an acceleration structure in the vertex and fragment stages. Scratch
  // uses the generic draw-read use.
  EXPECT_EQ(top.stages, VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT);
  EXPECT_EQ(top.access, VK_ACCESS_2_ACCELERATION_STRUCTURE_READ_BIT_KHR);
  const vulkan::detail::BufferUse scratch = slot.scratchTracked->drawUse();
  EXPECT_EQ(scratch.stages, vulkan::detail::drawReadUse().stages);
  EXPECT_EQ(scratch.access, vulkan::detail::drawReadUse().access);
  // Labels number slots from 1: frameSlots[0] is "slot 1".
  EXPECT_EQ(slot.topLevel.trackedStorage->label(), "the ray-traced scene's top level, slot 1");
  EXPECT_EQ(slot.scratchTracked->label(), "the ray-traced scene's scratch, slot 1");
}

TEST_F(SceneBuffersTest, ADeformBufferHoldsItsVerticesAndStandsForNoStructure) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  const std::vector<RayVertex> vertices(100);
  std::shared_ptr<vulkan::DeformBuffer> buffer = made->state()->makeDeformBuffer(vertices, "a test's shape");
  ASSERT_TRUE(buffer);
  // 100 vertices give 3200 bytes, 32 bytes per RayVertex.
  EXPECT_EQ(buffer->length(), 3200u);
  EXPECT_EQ(buffer->size(), 3200u);
  EXPECT_EQ(buffer->structure(), VK_NULL_HANDLE);
  EXPECT_EQ(buffer->scene(), nullptr);
  EXPECT_NE(buffer->deviceAddress(), 0u);
  // bufferOwner() returns the same shared pointer that owns the buffer.
  EXPECT_EQ(vulkan::detail::bufferOwner(*buffer), buffer);
}

TEST_F(SceneBuffersTest, AReleasedDeformBufferLeavesTheSetOfWrittenBuffers) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  const std::vector<RayVertex> vertices(3);
  std::shared_ptr<vulkan::DeformBuffer> buffer = made->state()->makeDeformBuffer(vertices, "a written shape");
  ASSERT_TRUE(buffer);
  const vulkan::detail::TrackedBuffer* side = buffer.get();
  // Registers the buffer as written. Resetting the only owner must then remove it from the set.
  state().track(buffer.get());
  EXPECT_TRUE(tracked(side));
  buffer.reset();
  EXPECT_FALSE(tracked(side));
}

TEST_F(SceneBuffersTest, BuffersAskedForFewerThanSixteenBytesAreMadeWithSixteen) {
  auto made = scene(1);
  ASSERT_TRUE(made);
  RayBuffer small;
  ASSERT_TRUE(made->state()->makeRayBuffer(4, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, 1, small, "a small buffer"));
  // Asked for 4 bytes, the buffer is made with 16; afterwards destroyRayBuffer() leaves made()
  // false.
  EXPECT_EQ(small.bufferBytes, 16u);
  EXPECT_NE(small.mapped(), nullptr);
  EXPECT_NE(small.deviceAddress, 0u);
  made->state()->destroyRayBuffer(small);
  EXPECT_FALSE(small.made());
}

}  // namespace
}  // namespace lum
