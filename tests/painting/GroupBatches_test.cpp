// Lamp groups traced together: which handed passes share a batch, and where each group's block, entry and lamp
// slot land in the bytes the groups' kernel reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "painting/GroupBatches.h"

namespace lum::testing {
namespace {

// This is the count of four-byte floats in one group's block, which sizes the test's blocks to
// what take expects unless a test passes another size.
constexpr std::size_t kBlockFloats = GroupBatches::kBlockBytes / 4;

struct Group {
  std::array<float, 32> request{};
  std::array<float, kBlockFloats> block{};
};

// A group of lamp group `lamp` whose request and block agree with every other such group's.
Group groupOf(float lamp) {
  Group group;
  // The request floats the cases vary are 4, 5 and 6. Float 3 is left out of the comparison, and
  // the other floats here are only kept equal across groups.
  group.request[0] = 1.6f, group.request[4] = 6, group.request[5] = 1, group.request[6] = 64, group.request[7] = 40;
  // Filling the block with i % 97 makes neighbouring floats differ, so a copy moved by even one
  // float would fail the byte comparisons.
  for (std::size_t i = 0; i < kBlockFloats; ++i) group.block[i] = static_cast<float>(i % 97);
  // Float 11, byte 44, holds the lamp group, which is the float the layout test finds at 44 bytes
  // into each copied block.
  group.block[11] = lamp;
  return group;
}

// memcpy reads the float from the byte vector without assuming that the offset is aligned for a
// float.
float floatAt(const GroupBatch& batch, std::size_t at) {
  float value = 0;
  std::memcpy(&value, batch.bytes.data() + at, sizeof value);
  return value;
}

class GroupBatchesTest : public ::testing::Test {
 protected:
  // Hands the group's pass over as target `n` (only the targets' addresses matter: nothing draws into them).
  bool hand(const Group& group, std::size_t n, std::size_t blockBytes = GroupBatches::kBlockBytes) {
    RaysHandedPass pass;
    // Passes alternate between two bakes, so the bake's identity does not decide whether a pass
    // joins a batch.
    pass.bake = &bakes_[n % bakes_.size()];
    pass.film = reinterpret_cast<RenderTarget*>(std::uintptr_t{0x1000} * (n + 1));
    pass.header = group.request;
    pass.uniforms = group.block.data();
    pass.uniformBytes = blockBytes;
    // Only target 1 starts fresh, which lets the layout test tell the two entries' fresh-start
    // floats apart (1 and 0).
    pass.freshStart = n == 1;
    return batches_.take(pass);
  }

  std::array<RaysBake, 2> bakes_;
  GroupBatches batches_;
};

TEST_F(GroupBatchesTest, GroupsThatDifferOnlyInTheirLampGroupOrSteeringShareABatch) {
  struct Case {
    const char* what;
    std::size_t requestFloat, blockFloat;  // 0: left alike
    std::size_t batches;
  };
  // An index of 0 means "left alike", so the cases never change request float 0 or block float 0.
  // The steering lies two floats from the block's end, and a change three floats earlier splits
  // the batch.
  const Case cases[] = {
      {"another lamp group", 0, 0, 1},
      {"another steering", 0, kBlockFloats - 2, 1},
      {"another seed offset, which the request does not compare", 3, 0, 1},
      {"another picture width", 6, 0, 2},
      {"another number of rays a pass", 5, 0, 2},
      {"another eye", 0, 1, 2},
      {"another row before the steering", 0, kBlockFloats - 5, 2},
  };
  for (const Case& c : cases) {
    // The batches are reset for each case, so that a case's count is only ever its own two groups.
    batches_ = GroupBatches{};
    Group second = groupOf(1);
    if (c.requestFloat != 0) second.request[c.requestFloat] += 1;
    if (c.blockFloat != 0) second.block[c.blockFloat] += 1;
    ASSERT_TRUE(hand(groupOf(0), 0)) << c.what;
    ASSERT_TRUE(hand(second, 1)) << c.what;
    EXPECT_EQ(batches_.count(), c.batches) << c.what;
  }
}

TEST_F(GroupBatchesTest, EightGroupsABatchEachLampGroupOnceAndEachTargetOnce) {
  // Nine groups, each with its own lamp group and target, fill one batch of eight and start a
  // second.
  for (std::size_t n = 0; n < 9; ++n) ASSERT_TRUE(hand(groupOf(static_cast<float>(n)), n));
  ASSERT_EQ(batches_.count(), 2u) << "a ninth group starts a second batch";
  EXPECT_EQ(batches_.batch(0).targets.size(), 8u);
  EXPECT_TRUE(hand(groupOf(3), 9)) << "lamp group 3 is taken in the first batch, but the second has room";
  EXPECT_EQ(batches_.batch(1).targets.size(), 2u);
  // Target 4 is already in the first batch, so this pass is refused, and so is a 1024-byte block.
  // Neither refusal adds a batch.
  EXPECT_FALSE(hand(groupOf(12), 4)) << "a target already in a batch";
  EXPECT_FALSE(hand(groupOf(12), 10, 1024)) << "a block of another size";
  EXPECT_EQ(batches_.count(), 2u);
}

TEST_F(GroupBatchesTest, EachGroupsBlockEntryAndLampSlotLieWhereTheKernelReadsThem) {
  Group first = groupOf(5), second = groupOf(2);
  second.request[4] = 9, second.request[2] = 0.25f;
  ASSERT_TRUE(hand(first, 0));
  ASSERT_TRUE(hand(second, 1));
  const GroupBatch& batch = batches_.batch(0);
  // Byte 24 is request float 6, the width 64. The batch opens with the first group's request, then
  // at byte 128 a copy of its block whose lamp group is set to -1.
  EXPECT_FLOAT_EQ(floatAt(batch, 24), 64.0f) << "the first group's request heads the batch";
  EXPECT_FLOAT_EQ(floatAt(batch, 128 + 44), -1.0f) << "the head's block names no lamp group";
  EXPECT_FLOAT_EQ(floatAt(batch, 128 + 48), first.block[12]);
  // The group blocks start at byte 1536 and lie 1408 bytes apart, so the second group's lamp group
  // is at 1536 + 1408 + 44.
  EXPECT_FLOAT_EQ(floatAt(batch, 1536 + 1408 + 44), 2.0f) << "the second group's block";
  EXPECT_EQ(std::memcmp(batch.bytes.data() + 1536, first.block.data(), 1408), 0);
  // The entries start at byte 12800, sixteen bytes per group. The lamp table follows eight
  // entries, one float per lamp group, holding that group's place in the batch counted from one,
  // or 0 if it is absent.
  const std::size_t entries = 800 * 16, lamps = entries + 8 * 16;
  EXPECT_FLOAT_EQ(floatAt(batch, entries + 16), 9.0f) << "the second group's pass kind";
  EXPECT_FLOAT_EQ(floatAt(batch, entries + 20), 0.25f);
  EXPECT_FLOAT_EQ(floatAt(batch, entries + 24), 1.0f) << "its fresh start";
  EXPECT_FLOAT_EQ(floatAt(batch, entries + 8), 0.0f) << "the first group starts on";
  EXPECT_FLOAT_EQ(floatAt(batch, lamps + 5 * 4), 1.0f) << "lamp group 5 is the batch's first group";
  EXPECT_FLOAT_EQ(floatAt(batch, lamps + 2 * 4), 2.0f);
  EXPECT_FLOAT_EQ(floatAt(batch, lamps), 0.0f) << "lamp group 0 is not in the batch";
  // Sixteen floats into the lamp table come the group count and then the largest pass kind of any
  // group in the batch: here 9, from the second group.
  EXPECT_FLOAT_EQ(floatAt(batch, lamps + 64), 2.0f) << "the group count";
  EXPECT_FLOAT_EQ(floatAt(batch, lamps + 68), 9.0f) << "the largest pass kind";
}

}  // namespace
}  // namespace lum::testing
