#pragma once
// The cave's stored wall: two ASTC HDR pictures (albedo and fire light, checked by `fourByFourAstcLayout`) and a
// packed distance map, checked here before anything is sized from it. Every size read from a file is computed in
// 64 bits and held to what the device can hold, so a damaged or hostile file is refused rather than asking for an
// enormous buffer.
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

// The largest buffer a stored file may ask to be unpacked into.
inline constexpr std::uint64_t kCaveLargestUnpacked = 2147483647;

struct CaveDistance {
  enum class Outcome { made, missing, notDistance, notUnpacked } outcome = Outcome::missing;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> halves;  // width × height half floats, rows one after another
};

// "CAVD", width, height, packed length P, then P bytes of zlib stream that unpack to width × height × 2 bytes;
// the file is exactly 16 + P bytes long and neither side above the device's largest.
CaveDistance readCaveDistance(std::span<const std::uint8_t> file, std::uint32_t largestSide);

struct CaveSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The three make one wall when the pictures' stored sizes agree, are whole 4×4 blocks, and the distance map has
// exactly that size.
bool caveOneWall(CaveSize albedo, CaveSize fire, CaveSize distance);

}  // namespace lum
