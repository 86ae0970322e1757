#pragma once
// The snow that has fallen on Brooklyn's street, kept from one run to the next in one file: the magic
// "LUMSNOWK", the version (1) and the field's side (460) as 32-bit words, the snow count as a 64-bit float, then
// the field's 460 rows of 460 heights as 32-bit floats, all little-endian and nothing after. A file that is not
// exactly that, with a count from 0 to 1000 and every height from 0 to 10, is refused whole: the street then
// starts bare.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

inline constexpr std::uint32_t kKeptSnowSide = 460;
inline constexpr std::size_t kKeptSnowHeights = std::size_t{kKeptSnowSide} * kKeptSnowSide;
inline constexpr std::size_t kKeptSnowHeaderBytes = 24;
inline constexpr std::size_t kKeptSnowBytes = kKeptSnowHeaderBytes + kKeptSnowHeights * sizeof(float);

// What a kept file held; when `valid` is false the count is 0 and there are no heights.
struct KeptSnow {
  double count = 0;
  std::vector<float> heights;
  bool valid = false;
};

// The file's whole image; empty when there are not exactly 460 x 460 heights or the count is not from 0 to 1000.
std::string keptSnowBytes(double count, std::span<const float> heights);

// Checks an image in the file's order (size, magic, version and side, count, heights); the first failure
// refuses it silently.
KeptSnow parseKeptSnow(std::string_view bytes);

// At most one byte more than a whole file, so that a longer file is seen as too long; empty for an empty path or
// a file that does not open.
std::string readKeptSnow(const std::string& path);

// Replaces the file whole through a temporary named after this process (two copies keeping at once never share
// one; the last move wins). No bytes removes the file: true when it is gone or was never there. An empty path
// answers false.
bool writeKeptSnow(const std::string& path, std::string_view bytes);

}  // namespace lum
