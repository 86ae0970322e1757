/*
 * Checks the 16-byte header of a stored ASTC file and returns its layout only when the blocks are
 * 4×4×1, the picture is one slice deep, its half-size sides fit and the file holds every block.
 */
#include "places/common/AstcFileLayout.h"

#include <cstring>

namespace lum {
namespace {

constexpr std::uint8_t kAstcMagic[4] = {0x13, 0xAB, 0xA1, 0x5C};
constexpr std::size_t kHeaderBytes = 16;

// Reads three bytes starting at `at` as a little-endian number, lowest byte first.
std::uint32_t little24(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16;
}

bool sideFits(std::uint64_t side, std::uint32_t largestSide) { return side != 0 && side <= largestSide; }

}  // namespace

std::optional<AstcLayout> fourByFourAstcLayout(std::span<const std::uint8_t> file, std::uint32_t largestSide) {
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), kAstcMagic, sizeof kAstcMagic) != 0) return {};
  const std::uint32_t blockWidth = file[4], blockHeight = file[5], blockDepth = file[6];
  const std::uint32_t width = little24(file, 7), height = little24(file, 10), depth = little24(file, 13);
  if (blockWidth != 4 || blockHeight != 4 || blockDepth != 1 || depth != 1) return {};
  // The half-size sides are tested, not the full ones, so a width of 1 halves to 0 and is refused.
  if (!sideFits(width / 2, largestSide) || !sideFits(height / 2, largestSide)) return {};
  // Partial blocks round up. A 10×6 picture needs 3×2 blocks of 16 bytes, which is 96 bytes.
  const std::uint64_t blocks = std::uint64_t{(width + 3) / 4} * ((height + 3) / 4) * 16;
  if (blocks > kLargestAstcPayload || file.size() - kHeaderBytes < blocks) return {};
  return AstcLayout{width, height, 4, 4, kHeaderBytes, blocks};
}

}  // namespace lum
