// The barrier rules as tables: each row is a resource's state, one declared use, the barrier it must get (or
// none) and the state it must leave; then the words of stage masks, layouts and notes.
#include "render/vulkan/Barriers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::vulkan::detail {
namespace {

// Layouts narrowed to the 32-bit width the judge functions take; kAttachment is the generic
// ATTACHMENT_OPTIMAL, not the COLOR_ATTACHMENT_OPTIMAL that layoutName reports only by number.
constexpr std::uint32_t kUndefined = VK_IMAGE_LAYOUT_UNDEFINED;
constexpr std::uint32_t kAttachment = VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL;
constexpr std::uint32_t kReadOnly = VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL;
constexpr std::uint32_t kTransferDst = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
constexpr std::uint32_t kPresent = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;

// Synchronization-2 stage and access bits are 64 bits wide, so these masks are kept as 64-bit
// words.
constexpr std::uint64_t kColourOut = VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
constexpr std::uint64_t kFragment = VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
constexpr std::uint64_t kVertex = VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
constexpr std::uint64_t kCompute = VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
constexpr std::uint64_t kCopy = VK_PIPELINE_STAGE_2_COPY_BIT;
constexpr std::uint64_t kClear = VK_PIPELINE_STAGE_2_CLEAR_BIT;

constexpr std::uint64_t kColourRead = VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT;
constexpr std::uint64_t kColourWrite = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
constexpr std::uint64_t kSampled = VK_ACCESS_2_SHADER_SAMPLED_READ_BIT;
constexpr std::uint64_t kTransferWrite = VK_ACCESS_2_TRANSFER_WRITE_BIT;
constexpr std::uint64_t kStorageRead = VK_ACCESS_2_SHADER_STORAGE_READ_BIT;
constexpr std::uint64_t kStorageWrite = VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT;

// A row holds the picture's layout and record before the use, the use's layout, stages, access and
// discard flag, the barrier expected, compared field by field only when needed, and the record
// expected after.
struct PictureCase {
  const char* what;
  std::uint32_t layout;
  AccessRecord before;
  std::uint32_t useLayout;
  std::uint64_t stages;
  std::uint64_t access;
  bool discard;
  BarrierDecision barrier;
  AccessRecord after;
};

TEST(PictureRule, JudgesEachUseAgainstTheStateItsLastUsesLeft) {
  // A default decision, needed false, for rows that expect no barrier.
  const BarrierDecision none{};
  // The first five rows chain: a layout change counts as a write at the new use's stages, so a
  // first sampling leaves lastStages at fragment with no writes; a new read stage in the same
  // layout still waits on that change with source access 0; a write after reads waits on every
  // read stage without access and clears the reads.
  const std::vector<PictureCase> cases{
      {"a new target drawn into",
       kUndefined,
       {},
       kAttachment,
       kColourOut,
       kColourRead | kColourWrite,
       false,
       {true, 0, 0, kColourOut, kColourRead | kColourWrite, kUndefined, kAttachment},
       {kColourOut, kColourWrite, 0, 0}},
      {"the drawn target sampled",
       kAttachment,
       {kColourOut, kColourWrite, 0, 0},
       kReadOnly,
       kFragment,
       kSampled,
       false,
       {true, kColourOut, kColourWrite, kFragment, kSampled, kAttachment, kReadOnly},
       {kFragment, 0, kFragment, kSampled}},
      {"a second identical sampling",
       kReadOnly,
       {kFragment, 0, kFragment, kSampled},
       kReadOnly,
       kFragment,
       kSampled,
       false,
       none,
       {kFragment, 0, kFragment, kSampled}},
      {"sampling in vertex shaders too",
       kReadOnly,
       {kFragment, 0, kFragment, kSampled},
       kReadOnly,
       kVertex,
       kSampled,
       false,
       {true, kFragment, 0, kVertex, kSampled, kReadOnly, kReadOnly},
       {kFragment, 0, kFragment | kVertex, kSampled}},
      {"drawn into after two samplings",
       kReadOnly,
       {kFragment, 0, kFragment | kVertex, kSampled},
       kAttachment,
       kColourOut,
       kColourRead | kColourWrite,
       false,
       {true, kFragment | kVertex, 0, kColourOut, kColourRead | kColourWrite, kReadOnly, kAttachment},
       {kColourOut, kColourWrite, 0, 0}},
      {"discarded after a copy wrote it",
       kTransferDst,
       {kCopy, kTransferWrite, 0, 0},
       kTransferDst,
       kCopy,
       kTransferWrite,
       true,
       {true, kCopy, kTransferWrite, kCopy, kTransferWrite, kUndefined, kTransferDst},
       {kCopy, kTransferWrite, 0, 0}},
      {"written in its layout with nothing recorded",
       kTransferDst,
       {},
       kTransferDst,
       kCopy,
       kTransferWrite,
       false,
       none,
       {kCopy, kTransferWrite, 0, 0}},
      {"handed to the screen after an output pass",
       kAttachment,
       {kColourOut, 0, 0, 0},
       kPresent,
       0,
       0,
       false,
       {true, kColourOut, 0, 0, 0, kAttachment, kPresent},
       {0, 0, 0, 0}},
      {"read in place with nothing recorded",
       kReadOnly,
       {},
       kReadOnly,
       kFragment,
       kSampled,
       false,
       none,
       {0, 0, kFragment, kSampled}},
  };
  // Discard makes the old layout UNDEFINED, yet after a copy wrote a barrier is still needed so
  // the new write waits on it; with an empty record a use already in its layout needs none, a
  // first read leaves lastStages 0, and the hand-off with stage 0 and access 0 waits on colour
  // output and leaves an empty record.
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies, because judgePictureUse updates layout and record in place; every row expects the
    // layout to end at the use's layout.
    std::uint32_t layout = c.layout;
    AccessRecord state = c.before;
    const BarrierDecision made = judgePictureUse(layout, state, c.useLayout, c.stages, c.access, c.discard);
    EXPECT_EQ(made.needed, c.barrier.needed);
    if (c.barrier.needed) {
      EXPECT_EQ(made.sourceStages, c.barrier.sourceStages);
      EXPECT_EQ(made.sourceAccess, c.barrier.sourceAccess);
      EXPECT_EQ(made.destinationStages, c.barrier.destinationStages);
      EXPECT_EQ(made.destinationAccess, c.barrier.destinationAccess);
      EXPECT_EQ(made.oldLayout, c.barrier.oldLayout);
      EXPECT_EQ(made.newLayout, c.barrier.newLayout);
    }
    EXPECT_EQ(layout, c.useLayout);
    EXPECT_EQ(state.lastStages, c.after.lastStages);
    EXPECT_EQ(state.lastWrites, c.after.lastWrites);
    EXPECT_EQ(state.readStages, c.after.readStages);
    EXPECT_EQ(state.reads, c.after.reads);
  }
}

// Buffers have no layout, so a row is the record, the use, whether a barrier is needed with its
// source, and the record after; the destination is checked against the use itself.
struct BufferCase {
  const char* what;
  AccessRecord before;
  std::uint64_t stages;
  std::uint64_t access;
  bool needed;
  std::uint64_t sourceStages;
  std::uint64_t sourceAccess;
  AccessRecord after;
};

TEST(BufferRule, JudgesEachUseAgainstTheBuffersRecord) {
  // A first write or read needs no barrier; a read after a write waits on that write and joins the
  // reads while the write stays recorded; a repeat read needs none; a write after reads alone
  // waits on the read stages with access 0 and leaves a write-only record; a clear fill is a write
  // at the clear stage and waits on the compute write.
  const std::vector<BufferCase> cases{
      {"a new buffer written by a copy", {}, kCopy, kTransferWrite, false, 0, 0, {kCopy, kTransferWrite, 0, 0}},
      {"a compute read after the copy",
       {kCopy, kTransferWrite, 0, 0},
       kCompute,
       kStorageRead,
       true,
       kCopy,
       kTransferWrite,
       {kCopy, kTransferWrite, kCompute, kStorageRead}},
      {"the same read again",
       {kCopy, kTransferWrite, kCompute, kStorageRead},
       kCompute,
       kStorageRead,
       false,
       0,
       0,
       {kCopy, kTransferWrite, kCompute, kStorageRead}},
      {"a read of a buffer never written", {}, kFragment, kStorageRead, false, 0, 0, {0, 0, kFragment, kStorageRead}},
      {"a write after reads alone",
       {0, 0, kFragment, kStorageRead},
       kCompute,
       kStorageWrite,
       true,
       kFragment,
       0,
       {kCompute, kStorageWrite, 0, 0}},
      {"a fill after a compute write",
       {kCompute, kStorageWrite, 0, 0},
       kClear,
       kTransferWrite,
       true,
       kCompute,
       kStorageWrite,
       {kClear, kTransferWrite, 0, 0}},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.what);
    AccessRecord state = c.before;
    const BarrierDecision made = judgeBufferUse(state, c.stages, c.access);
    EXPECT_EQ(made.needed, c.needed);
    if (c.needed) {
      EXPECT_EQ(made.sourceStages, c.sourceStages);
      EXPECT_EQ(made.sourceAccess, c.sourceAccess);
      EXPECT_EQ(made.destinationStages, c.stages);
      EXPECT_EQ(made.destinationAccess, c.access);
    }
    EXPECT_EQ(state.lastStages, c.after.lastStages);
    EXPECT_EQ(state.lastWrites, c.after.lastWrites);
    EXPECT_EQ(state.readStages, c.after.readStages);
    EXPECT_EQ(state.reads, c.after.reads);
  }
}

TEST(BarrierWords, StageMasksReadInTableOrder) {
  // Words follow the table's order, not bit order, so copy plus colour output reads colour output
  // first; clear alone is 'other stages' but beside copy adds nothing; index input comes before
  // indirect arguments, and 0 reads 'nothing'.
  const std::vector<std::pair<std::uint64_t, std::string>> cases{
      {0, "nothing"},
      {kCopy | kColourOut, "colour output and copies"},
      {kVertex | kFragment | kCompute, "vertex shaders and fragment shaders and compute shaders"},
      {VK_PIPELINE_STAGE_2_HOST_BIT | VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, "the processor and everything"},
      {kClear | kCopy, "copies"},
      {kClear, "other stages"},
      {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT,
       "index input and indirect arguments"},
  };
  for (const auto& [mask, words] : cases) EXPECT_EQ(barrierStageNames(mask), words) << mask;
}

TEST(BarrierWords, LayoutsHaveTheirWordsAndOthersTheirNumber) {
  // Named layouts drop the VK_IMAGE_LAYOUT_ prefix and the KHR suffix; COLOR_ATTACHMENT_OPTIMAL,
  // value 2, is not among them and prints as 'layout 2'.
  EXPECT_EQ(layoutName(kUndefined), "UNDEFINED");
  EXPECT_EQ(layoutName(kPresent), "PRESENT_SRC");
  EXPECT_EQ(layoutName(VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR), "RENDERING_LOCAL_READ");
  EXPECT_EQ(layoutName(kReadOnly), "READ_ONLY_OPTIMAL");
  EXPECT_EQ(layoutName(VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL), "layout 2");
}

TEST(BarrierWords, NotesNameTheWorkThePictureAndTheStages) {
  // One string written twice, as a frame reuses its notes.
  std::string note;
  // Fields run needed, source stages and access, destination stages and access, then old and new
  // layout; the hand-off has no destination stages, which read as 'nothing'.
  const BarrierDecision handOff{true, kColourOut, 0, 0, 0, kAttachment, kPresent};
  writePictureNote(note, "handed to the screen", "screen image 2 of 3, 1920 by 1080 BGRA8Unorm", handOff);
  EXPECT_EQ(note,
            "handed to the screen: 'screen image 2 of 3, 1920 by 1080 BGRA8Unorm' ATTACHMENT_OPTIMAL -> PRESENT_SRC, "
            "after colour output, before nothing");
  // A buffer note leaves layouts out, 0 here, and the clear destination reads 'other stages'.
  const BarrierDecision fill{true, kCompute, kStorageWrite, kClear, kTransferWrite, 0, 0};
  note.clear();
  writeBufferNote(note, "fill of 'B'", "B", fill);
  EXPECT_EQ(note, "fill of 'B': buffer 'B', after compute shaders, before other stages");
}

}  // namespace
}  // namespace lum::vulkan::detail
