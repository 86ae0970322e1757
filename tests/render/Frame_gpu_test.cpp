// Frames for real on the software graphics: a cleared target read back, the life of a frame (submitted once,
// waited for, dropped unsubmitted, refused on a lost device), its handlers and GPU times, the frame's uniform
// memory, read-backs of levels and of uploaded pictures, and the making of levels with their notes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/FrameRecorder.h"

namespace lum {
namespace {

using vulkan::Frame;

// Gives each test a device and its refusals, plus helpers that make targets, fill a frame through
// its passes and build clear passes.
class FrameTest : public testing::DeviceTest {
 protected:
  // A failed creation is recorded as a test failure but still returns null to the caller.
  std::shared_ptr<RenderTarget> target(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    std::shared_ptr<RenderTarget> made = device().createRenderTarget(describePicture(width, height, format));
    EXPECT_TRUE(made);
    return made;
  }

  // Fills the frame through its door, then lets the door go so that every pass reaches the frame.
  template <typename Encode>
  void encode(Frame& frame, Encode fill) {
    std::vector<const RenderTarget*> screenReads;
    std::unique_ptr<FramePasses> passes = vulkan::makeFramePasses(device(), frame, nullptr, screenReads);
    // In this void helper a failed ASSERT leaves only encode, not the calling test.
    ASSERT_TRUE(passes);
    fill(*passes);
  }

  // Builds a pass with one colour attachment that is cleared to the given colour and has the given
  // label.
  static PassDescription clearPass(RenderTarget& into, const char* label, std::array<double, 4> colour) {
    PassDescription pass;
    pass.label = label;
    ColorAttachment attachment;
    attachment.target = &into;
    attachment.load = LoadAction::Clear;
    attachment.clearColor = colour;
    pass.colorAttachments.push_back(attachment);
    return pass;
  }

  // Reads the label of the picture behind a target, which the expected barrier notes and refusal
  // texts quote.
  static std::string labelOf(const RenderTarget& picture) { return vulkan::detail::targetPicture(picture)->label; }
};

TEST_F(FrameTest, AClearedTargetIsReadBackOnlyOnceTheFrameHasCompleted) {
  auto picture = target(64, 64, PixelFormat::RGBA8Unorm);
  std::unique_ptr<Frame> frame = device().newFrame();
  std::shared_ptr<PixelsBack> back;
  encode(*frame, [&](FramePasses& passes) {
    // The pass returned is reset at once, so it ends before the read-back is declared.
    passes.renderPass(clearPass(*picture, "clear", {1.0, 0.0, 0.25, 1.0})).reset();
    back = passes.readBack(*picture, PixelRect{1, 1, 4, 2});
  });
  ASSERT_TRUE(back);
  ASSERT_TRUE(frame->submit());
  // The read-back is filled only by the wait, not by the submit.
  EXPECT_FALSE(back->ready);
  ASSERT_TRUE(frame->wait());
  ASSERT_TRUE(back->ready);
  // The rectangle is 4 pixels wide at 4 bytes each, giving 16 bytes a row; two rows give 32 bytes.
  EXPECT_EQ(back->rowBytes, 16u);
  ASSERT_EQ(back->pixels.size(), 32u);
  for (std::size_t i = 0; i < back->pixels.size(); i += 4) {
    EXPECT_EQ(back->pixels[i], 255);
    EXPECT_EQ(back->pixels[i + 1], 0);
    // The blue clear of 0.25 becomes 0.25 × 255 = 63.75 in an 8-bit channel, which reads back as
    // 64.
    EXPECT_EQ(back->pixels[i + 2], 64);
    EXPECT_EQ(back->pixels[i + 3], 255);
  }
  const std::string name = "'" + labelOf(*picture) + "'";
  // One note for each transition, in the order the frame declared them: the clear pass's first
  // use, then the read-back's.
  EXPECT_EQ(
      frame->barrierNotes(),
      (std::vector<std::string>{
          "pass 'clear': " + name + " UNDEFINED -> ATTACHMENT_OPTIMAL, after nothing, before colour output",
          "read-back: " + name + " ATTACHMENT_OPTIMAL -> TRANSFER_SRC_OPTIMAL, after colour output, before copies"}));
  EXPECT_TRUE(refusals().empty());
}

TEST_F(FrameTest, ASecondSubmitOrAnEarlyWaitIsRefusedAndChangesNothing) {
  std::unique_ptr<Frame> frame = device().newFrame();
  EXPECT_FALSE(frame->wait());
  EXPECT_EQ(onlyRefusal(), "A frame was waited for before it was submitted.  This is a fault in the program.");
  // Clears the recorded refusal so that the next check sees only the refusal that follows.
  forget();
  ASSERT_TRUE(frame->submit());
  EXPECT_FALSE(frame->submit());
  EXPECT_EQ(onlyRefusal(), "A frame was submitted twice; the second was ignored.  This is a fault in the program.");
  forget();
  // Once the frame has been submitted, waiting succeeds and may be repeated without a refusal.
  EXPECT_TRUE(frame->wait());
  EXPECT_TRUE(frame->wait());
  EXPECT_TRUE(refusals().empty());
}

// The frame is dropped at the end of this block without ever being submitted.
TEST_F(FrameTest, AFrameDroppedUnsubmittedRunsItsCompletionHandlersAndNoTimingHandler) {
  auto picture = target(8, 8, PixelFormat::RGBA8Unorm);
  int done = 0;
  int timed = 0;
  std::shared_ptr<vulkan::ReadBack> back;
  {
    std::unique_ptr<Frame> frame = device().newFrame();
    back = frame->readBackTarget(*picture);
    frame->whenDone([&done] { ++done; });
    frame->whenTimed([&timed](double) { ++timed; });
    // An empty handler is added too; only the counted one is expected to have run.
    frame->whenDone({});
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(timed, 0);
  // A frame that is never submitted never fills its read-back.
  EXPECT_FALSE(back->ready);
}

TEST_F(FrameTest, OnALostDeviceSubmitRefusesAndRunsTheHandlersBeforeItReturns) {
  std::unique_ptr<Frame> frame = device().newFrame();
  int done = 0;
  frame->whenDone([&done] { ++done; });
  // The device is marked lost only for the submit, then set back, so the wait below is judged on
  // the refused frame itself.
  state().lost = true;
  EXPECT_FALSE(frame->submit());
  state().lost = false;
  // The completion handler has already run when submit returns false.
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(frame->wait());
  EXPECT_EQ(onlyRefusal(), "A frame was refused: the graphics were lost earlier, and the device must be made again.");
}

TEST_F(FrameTest, HandlersRunOnceAndAHandlerAddedDuringCompletionNever) {
  std::unique_ptr<Frame> frame = device().newFrame();
  int late = 0;
  int done = 0;
  Frame* raw = frame.get();
  frame->whenDone([&] {
    ++done;
    // Adds a second handler while the frame is running its handlers; this one must not run then,
    // nor when the frame is destroyed later.
    raw->whenDone([&late] { ++late; });
  });
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  frame.reset();
  EXPECT_EQ(done, 1);
  EXPECT_EQ(late, 0);
}

// Run for both a submitted frame and one that is dropped unsubmitted.
TEST_F(FrameTest, WhatAFrameKeepsLivesUntilItCompletesAlsoWhenItIsDroppedUnsubmitted) {
  for (const bool submitted : {true, false}) {
    SCOPED_TRACE(submitted ? "submitted" : "dropped");
    auto kept = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = kept;
    std::unique_ptr<Frame> frame = device().newFrame();
    // The step keeps a shared pointer through the recorder; a null pointer is kept as well, and
    // keepShared must accept it.
    vulkan::detail::addStep(*frame, [kept](VkCommandBuffer, vulkan::detail::FrameRecorder& recorder) {
      recorder.keepShared(kept);
      recorder.keepShared(nullptr);
      return true;
    });
    // After this only the step's copy and whatever the recorder keeps hold the value.
    kept.reset();
    if (submitted) {
      ASSERT_TRUE(frame->submit());
      // While the submitted frame is still in flight, the value it keeps stays alive.
      EXPECT_FALSE(watch.expired());
      ASSERT_TRUE(frame->wait());
    }
    frame.reset();
    // Once the frame is destroyed, nothing holds the value any more, whether or not the frame was
    // submitted.
    EXPECT_TRUE(watch.expired());
  }
}

TEST_F(FrameTest, TimedFramesGiveTheirTimeAndPiecesTheirNames) {
  // Skipped on graphics that report no time stamps.
  if (!device().facts().timestamps) GTEST_SKIP() << "these graphics count no time";
  auto picture = target(16, 16, PixelFormat::RGBA8Unorm);
  std::unique_ptr<Frame> frame = device().newFrame();
  double seconds = -1.0;
  std::vector<vulkan::PieceTime> pieces;
  frame->whenTimed([&seconds](double s) { seconds = s; });
  frame->whenPiecesTimed([&pieces](const std::vector<vulkan::PieceTime>& p) { pieces = p; });
  encode(*frame, [&](FramePasses& passes) {
    passes.renderPass(clearPass(*picture, "named", {0, 0, 0, 1})).reset();
    // An empty label must still give its piece a name.
    passes.renderPass(clearPass(*picture, "", {0, 0, 0, 1})).reset();
    passes.readBack(*picture, PixelRect{});
  });
  // A step added straight to the frame is timed as its own piece, after the passes and the
  // read-back.
  vulkan::detail::addStep(*frame, [](VkCommandBuffer, vulkan::detail::FrameRecorder&) { return true; });
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  EXPECT_GE(seconds, 0.0);
  // One piece each for the two passes, the read-back and the added step.
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].name, "named");
  EXPECT_EQ(pieces[1].name, "(a pass with no name)");
  EXPECT_EQ(pieces[2].name, "(a picture read back)");
  EXPECT_EQ(pieces[3].name, "(work recorded outside the frame: a compute pass)");
  for (const vulkan::PieceTime& piece : pieces) EXPECT_GE(piece.seconds, 0.0);
}

// The frame has no passes, read-backs or steps.
TEST_F(FrameTest, AFrameWithoutStepsMakesNoPiecePoolAndCallsNoPieceHandler) {
  std::unique_ptr<Frame> frame = device().newFrame();
  bool piecesCalled = false;
  frame->whenPiecesTimed([&piecesCalled](const std::vector<vulkan::PieceTime>&) { piecesCalled = true; });
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  EXPECT_FALSE(piecesCalled);
}

TEST_F(FrameTest, StagedBytesAreAlignedAndABlockIsNeverFilledPastItsEnd) {
  // Offsets are rounded up to at least 16, or to the device's storage-buffer offset alignment
  // where that is larger.
  const std::uint64_t alignment =
      std::max<std::uint64_t>(16, state().properties.limits.minStorageBufferOffsetAlignment);
  std::vector<std::uint64_t> offsets;
  std::vector<VkBuffer> buffers;
  std::vector<std::uint8_t> bytes(vulkan::detail::kFrameUniformBlockBytes, 7);
  std::unique_ptr<Frame> frame = device().newFrame();
  vulkan::detail::addStep(*frame, [&](VkCommandBuffer, vulkan::detail::FrameRecorder& recorder) {
    const auto stage = [&](std::uint64_t length) {
      VkBuffer buffer = VK_NULL_HANDLE;
      // Starts at 99 so that a stage which never sets the offset cannot pass the checks.
      std::uint64_t offset = 99;
      EXPECT_TRUE(recorder.stage(bytes.data(), length, buffer, offset));
      offsets.push_back(offset);
      buffers.push_back(buffer);
    };
    stage(100);
    stage(20);
    // With an alignment of 256, for example, the first 100 bytes start at 0, the next 20 at 256
    // and end at 276, and the third stage then starts at 512.
    const std::uint64_t next = (100 + alignment - 1) / alignment * alignment + 20;
    const std::uint64_t afterNext = (next + alignment - 1) / alignment * alignment;
    // Sized to end exactly at the block's end, so it must still fit in the first block.
    stage(vulkan::detail::kFrameUniformBlockBytes - afterNext);
    // A single byte no longer fits, so it has to begin a new block at offset 0.
    stage(1);
    return true;
  });
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  ASSERT_EQ(offsets.size(), 4u);
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], (100 + alignment - 1) / alignment * alignment);
  EXPECT_EQ(buffers[2], buffers[0]);
  EXPECT_EQ(offsets[3], 0u);
  EXPECT_NE(buffers[3], buffers[0]);
}

TEST_F(FrameTest, ReadBacksOfLevelsHaveTheLevelsSizeAndALevelPastTheLastIsRefused) {
  TextureDescription description = describePicture(100, 60, PixelFormat::RGBA16Float);
  // A 100 × 60 picture halves down to 50 × 30, 25 × 15, 12 × 7, 6 × 3, 3 × 1 and 1 × 1, seven
  // levels counted from 0 to 6.
  std::shared_ptr<RenderTarget> mipped = device().createMippedTarget(description, kWholeChain);
  ASSERT_TRUE(mipped);
  std::unique_ptr<Frame> frame = device().newFrame();
  encode(*frame, [&](FramePasses& passes) {
    passes.renderPass(clearPass(*mipped, "clear", {0.5, 0.5, 0.5, 1})).reset();
  });
  auto second = frame->readBackLevel(mipped->readView(), 2);
  auto last = frame->readBackLevel(mipped->readView(), 6);
  auto past = frame->readBackLevel(mipped->readView(), 7);
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  ASSERT_TRUE(second->ready);
  EXPECT_EQ(second->width, 25u);
  EXPECT_EQ(second->height, 15u);
  // Level 2 is 25 × 15 at 8 bytes a pixel for RGBA16Float, giving 200 bytes a row and 3000 in all.
  EXPECT_EQ(second->rowBytes, 200u);
  EXPECT_EQ(second->pixels.size(), 3000u);
  ASSERT_TRUE(last->ready);
  // Level 6 is a single pixel of 8 bytes.
  EXPECT_EQ(last->pixels.size(), 8u);
  // Level 7 lies past the last level, so that read-back is refused and stays unfilled.
  EXPECT_FALSE(past->ready);
  EXPECT_EQ(onlyRefusal(),
            "A read-back asked for level 7 of '" + labelOf(*mipped) +
                "', which has 7 (counted from 0), so nothing was read.  This is a fault in the program.");
}

TEST_F(FrameTest, AnUploadedPictureIsReadBackAndGivenBackForReading) {
  const std::array<std::uint8_t, 16> pixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::shared_ptr<Texture> picture =
      device().uploadMipped(describePicture(2, 2, PixelFormat::RGBA8Unorm), pixels.data(), 8, 2);
  ASSERT_TRUE(picture);
  auto* view = dynamic_cast<const vulkan::detail::VulkanReadView*>(&picture->readView());
  ASSERT_NE(view, nullptr);
  std::unique_ptr<Frame> frame = device().newFrame();
  auto back = frame->readBackLevel(picture->readView(), 0);
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  ASSERT_TRUE(back->ready);
  EXPECT_EQ(back->pixels, std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
  const std::vector<std::string>& notes = frame->barrierNotes();
  ASSERT_EQ(notes.size(), 2u);
  // The first note is the move into the read-back and the second the picture's return afterwards;
  // after the frame the picture is back in its read-only layout.
  EXPECT_EQ(notes[0].rfind("read-back: ", 0), 0u) << notes[0];
  EXPECT_EQ(notes[1].rfind("read-back, given back: ", 0), 0u) << notes[1];
  EXPECT_EQ(view->picture->layout, static_cast<std::uint32_t>(VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL));
}

TEST_F(FrameTest, ReadBacksThatCannotBeHonouredAreRefusedWhileTheOthersFill) {
  const std::array<std::uint8_t, 4> pixel{9, 9, 9, 9};
  std::shared_ptr<Texture> once =
      device().createTexture(describePicture(1, 1, PixelFormat::RGBA8Unorm), pixel.data(), 4);
  auto picture = target(4, 4, PixelFormat::RGBA8Unorm);
  ASSERT_TRUE(once);
  std::unique_ptr<Frame> frame = device().newFrame();
  encode(*frame, [&](FramePasses& passes) { passes.renderPass(clearPass(*picture, "clear", {0, 0, 0, 1})).reset(); });
  auto refused = frame->readBackLevel(once->readView(), 0);
  auto read = frame->readBackTarget(*picture);
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  // The refused read-back stays unfilled while the target's read-back in the same frame is filled.
  EXPECT_FALSE(refused->ready);
  EXPECT_TRUE(read->ready);
  const std::string label = dynamic_cast<const vulkan::detail::VulkanReadView&>(once->readView()).picture->label;
  EXPECT_EQ(onlyRefusal(), "A read-back asked for '" + label +
                               "', which was uploaded with one level, never to be copied and cannot be read.  This is "
                               "a fault in the program.");
}

// A 16 × 16 picture with five levels runs 16, 8, 4, 2 and 1 pixels wide.
TEST_F(FrameTest, MakingLevelsBlitsEachFromTheOneAboveWithOneDeclarationAndItsNote) {
  TextureDescription description = describePicture(16, 16, PixelFormat::RGBA8Unorm);
  description.mipLevels = 5;
  std::shared_ptr<RenderTarget> mipped = device().createRenderTarget(description);
  ASSERT_TRUE(mipped);
  std::unique_ptr<Frame> frame = device().newFrame();
  encode(*frame, [&](FramePasses& passes) {
    passes.renderPass(clearPass(*mipped, "clear", {0.0, 1.0, 0.0, 1.0})).reset();
    EXPECT_TRUE(passes.makeLevels(*mipped));
  });
  auto smallest = frame->readBackLevel(mipped->readView(), 4);
  ASSERT_TRUE(frame->submit());
  ASSERT_TRUE(frame->wait());
  ASSERT_TRUE(smallest->ready);
  // The 1 × 1 level made from the uniform green clear must itself read back as pure green.
  EXPECT_EQ(smallest->pixels, (std::vector<std::uint8_t>{0, 255, 0, 255}));
  const std::string levels = "levels of '" + labelOf(*mipped) + "'";
  const std::vector<std::string>& notes = frame->barrierNotes();
  ASSERT_GE(notes.size(), 3u);
  // The first note is the clear pass's; the levels are then declared as a single move of the whole
  // picture into the blit layout, followed by one note for the blits themselves.
  EXPECT_EQ(notes[1], levels + ": '" + labelOf(*mipped) +
                          "' ATTACHMENT_OPTIMAL -> TRANSFER_DST_OPTIMAL, after colour output, before blits");
  EXPECT_EQ(notes[2], levels + ": 4 levels made, each from the one above by a linear blit, after blits, before blits");
  EXPECT_TRUE(refusals().empty());
}

}  // namespace
}  // namespace lum
