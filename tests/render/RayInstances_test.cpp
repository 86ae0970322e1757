// The records of placed instances: the normal matrix of a transform, and the Vulkan instance with its refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "render/vulkan/TopLevel.h"

namespace lum::vulkan {
namespace {

using Rows = std::array<float, 12>;

// Rows holds a 3 by 4 transform row by row, with the translation in the fourth column. The normal
// matrix keeps that layout, and its fourth column is zero.
TEST(NormalMatrix, IsTheInverseTransposeOfTheTransformsThreeByThreePart) {
  struct Case {
    const char* name;
    Rows transform;
    Rows normals;
  };
  // The shear [[1,1],[0,1]] inverts to [[1,-1],[0,1]], and transposing it puts the -1 below the
  // diagonal. A rotation is its own inverse transpose. The singular parts, the zero-scale axis and
  // the all-zero transform, give the identity.
  const Case cases[] = {
      {"identity, translation ignored", {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {"scale", {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0}, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0}},
      {"quarter turn about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
      {"shear", {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0}},
      {"zero-scale axis", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
      {"no transform at all", {}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows normals = normalMatrix(c.transform);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(normals[i] + 0.0f, c.normals[i]) << i;
  }
}

TEST(MakeInstance, FillsTheVulkanInstanceOrRefusesWithTheFirstReason) {
  struct Case {
    std::uint32_t mask;
    std::uint32_t index;
    std::uint64_t bottom;
    std::string reason;
  };
  // 255 and 16,777,215 are the largest values that Vulkan's 8-bit mask and 24-bit custom index
  // hold. The last case breaks three rules, and only the mask, checked first, is named.
  const Case cases[] = {
      {255, 0, 0x1000, ""},
      {0, 16777215, 0x1000, ""},
      {256, 0, 0x1000,
       "an instance's mask is 256, and Vulkan's is 8 bits (at most 255) in VkAccelerationStructureInstanceKHR: no "
       "mask of ours is wider, so this one was refused rather than cut"},
      {255, 16777216, 0x1000, "instance 16777216 lies past Vulkan's 24-bit custom index (16,777,215)"},
      {255, 3, 0, "an instance names a mesh with no bottom level"},
      {300, 16777216, 0, "an instance's mask is 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TracedInstance placed;
    placed.instanceMask = c.mask;
    placed.worldTransform = {1, 0, 0, 9, 0, 1, 0, 8, 0, 0, 1, 7};
    std::string reason;
    const InstanceAnswer answer = makeInstance(placed, c.index, c.bottom, reason);
    EXPECT_EQ(answer.accepted, c.reason.empty());
    // rfind from position 0 checks that the reason starts with the expected text; for an accepted
    // case the expected text is empty and matches any reason.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    if (!answer.accepted) continue;
    EXPECT_EQ(answer.instance.instanceCustomIndex, c.index);
    EXPECT_EQ(answer.instance.mask, c.mask);
    EXPECT_EQ(answer.instance.instanceShaderBindingTableRecordOffset, 0u);
    EXPECT_EQ(answer.instance.flags, VK_GEOMETRY_INSTANCE_FORCE_OPAQUE_BIT_KHR);
    EXPECT_EQ(answer.instance.accelerationStructureReference, c.bottom);
    // Row 1, column 3 holds the placed transform's y translation, 8.
    EXPECT_EQ(answer.instance.transform.matrix[1][3], 8.0f);
  }
}

TEST(InstanceRecord, HoldsTheIndicesTheTransformsAndTheNormalRows) {
  TracedInstance placed;
  placed.meshIndex = 4;
  placed.user0 = 11;
  placed.user1 = 12;
  placed.worldTransform = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
  placed.lastTransform = {1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3};
  std::array<std::uint8_t, kInstanceRecordBytes> record;
  // Filling with 0xAB makes any byte the writer leaves untouched show up; the fourth head word,
  // for example, must come out 0.
  record.fill(0xAB);
  writeInstanceRecord(record.data(), placed);
  std::array<std::uint32_t, 4> head;
  std::array<float, 36> floats;
  std::memcpy(head.data(), record.data(), 16);
  // After the 16-byte head come three 3 by 4 float matrices, 144 bytes in all: the world
  // transform, then the last transform, then the normal rows.
  std::memcpy(floats.data(), record.data() + 16, 144);
  EXPECT_EQ(head, (std::array<std::uint32_t, 4>{4, 11, 12, 0}));
  // floats[3] is the world x translation and floats[23] the last transform's z translation.
  // floats[24] is the normal of a scale of 2, and floats[27] shows that the normal rows carry no
  // translation.
  EXPECT_EQ(floats[3], 1.0f);
  EXPECT_EQ(floats[12 + 11], -3.0f);
  EXPECT_EQ(floats[24], 0.5f);
  EXPECT_EQ(floats[24 + 3], 0.0f);
}

}  // namespace
}  // namespace lum::vulkan
