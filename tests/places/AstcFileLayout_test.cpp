// The stored ASTC pictures' header check: only whole 4×4×1 blocks of one slice, all in the file, whose half-size
// picture the device can hold; sizes read from a file never ask for an enormous buffer.
#include "places/common/AstcFileLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace lum {
namespace {

std::vector<std::uint8_t> astcHeader(std::uint32_t width, std::uint32_t height, std::uint8_t block = 4,
                                     std::uint8_t blockDepth = 1, std::uint32_t depth = 1) {
  std::vector<std::uint8_t> file = {0x13, 0xAB, 0xA1, 0x5C, block, block, blockDepth};
  for (const std::uint32_t side : {width, height, depth}) {
    for (int i = 0; i < 3; ++i) file.push_back(static_cast<std::uint8_t>(side >> (8 * i)));
  }
  return file;
}

std::vector<std::uint8_t> withBlocks(std::vector<std::uint8_t> header, std::uint64_t blocks) {
  header.resize(header.size() + blocks, 0);
  return header;
}

TEST(AstcFileLayout, AnAstcFileIsTakenOnlyAsWholeFourByFourBlocksTheDeviceCanHold) {
  constexpr std::uint32_t kLargest = 4096;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    bool taken;
    std::uint32_t largest = kLargest;
  };
  const std::vector<std::uint8_t> good = withBlocks(astcHeader(8, 12), 2 * 3 * 16);
  std::vector<std::uint8_t> wrongMagic = good;
  wrongMagic[0] = 0x14;
  const Case cases[] = {
      {"8x12", good, true},
      {"blocks beyond the file", withBlocks(astcHeader(8, 12), 2 * 3 * 16 - 1), false},
      {"6 wide (converted later, refused there)", withBlocks(astcHeader(6, 8), 2 * 2 * 16), true},
      {"header only", astcHeader(8, 8), false},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 15), false},
      {"wrong magic", wrongMagic, false},
      {"6x6 blocks", withBlocks(astcHeader(12, 12, 6), 4 * 16), false},
      {"deep blocks", withBlocks(astcHeader(8, 8, 4, 4), 4 * 16), false},
      {"two slices", withBlocks(astcHeader(8, 8, 4, 1, 2), 8 * 16), false},
      {"no width", withBlocks(astcHeader(0, 8), 16), false},
      {"half wider than the device", withBlocks(astcHeader(2 * kLargest + 4, 4), 0), false},
      // 16 million by 16 million texels: blocks far beyond 2 GB, refused before anything is sized.
      {"enormous", withBlocks(astcHeader(0xFFFFFC, 0xFFFFFC), 64), false, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    const std::optional<AstcLayout> layout = fourByFourAstcLayout(c.file, c.largest);
    EXPECT_EQ(layout.has_value(), c.taken) << c.what;
  }
  const AstcLayout layout = *fourByFourAstcLayout(good, kLargest);
  EXPECT_EQ(layout.width, 8u);
  EXPECT_EQ(layout.height, 12u);
  EXPECT_EQ(layout.payloadOffset, 16u);
  EXPECT_EQ(layout.payloadBytes, 96u);
}

}  // namespace
}  // namespace lum
