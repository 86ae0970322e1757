/*
 * Turns the kept snow into the file's bytes and back, and moves those bytes to and from disk.
 * keptSnowBytes packs each field little-endian a byte at a time, parseKeptSnow reads the fields at
 * fixed offsets and refuses the whole image at the first bad value, and two helpers read and
 * replace the file.
 */
#include "places/vol3/brooklyn/KeptSnow.h"

#include <bit>
#include <filesystem>
#include <system_error>

#include "os/Files.h"
#include "os/ProcessImage.h"

namespace lum {
namespace {

constexpr std::string_view kMagic = "LUMSNOWK";
constexpr std::uint32_t kVersion = 1;
constexpr float kHighest = 10.0f;
constexpr double kMostCount = 1000.0;

// Low byte first: the value 1 with a count of 4 gives the bytes 01 00 00 00.
void appendLittle(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// Walks from the last byte down, shifting each earlier byte in below, so the byte at offset ends
// lowest; offset plus count must lie inside bytes, which the size check in parseKeptSnow ensures.
std::uint64_t littleAt(std::string_view bytes, std::size_t offset, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// Comparisons refuse NaN and the infinities on their own; a negative zero passes as a zero.
bool countFits(double count) { return count >= 0.0 && count <= kMostCount; }

// A height is a zero of either sign or a positive number up to the highest drift.
bool heightFits(float height) { return height == 0.0f || (height > 0.0f && height <= kHighest); }

}  // namespace

std::string keptSnowBytes(double count, std::span<const float> heights) {
  if (heights.size() != kKeptSnowHeights || !countFits(count)) return {};
  std::string bytes(kMagic);
  // The fields sit at fixed offsets: magic 0 to 7, version at 8, side at 12, count at 16, heights
  // from 24 (kKeptSnowHeaderBytes).
  bytes.reserve(kKeptSnowBytes);
  appendLittle(bytes, kVersion, 4);
  appendLittle(bytes, kKeptSnowSide, 4);
  // bit_cast carries the double's exact bits, so the count that parses back is the one written.
  appendLittle(bytes, std::bit_cast<std::uint64_t>(count), 8);
  for (const float height : heights) appendLittle(bytes, std::bit_cast<std::uint32_t>(height), 4);
  return bytes;
}

KeptSnow parseKeptSnow(std::string_view bytes) {
  // The exact size is checked first, so every fixed-offset read below stays inside the image.
  if (bytes.size() != kKeptSnowBytes || bytes.substr(0, kMagic.size()) != kMagic) return {};
  if (littleAt(bytes, 8, 4) != kVersion || littleAt(bytes, 12, 4) != kKeptSnowSide) return {};
  const double count = std::bit_cast<double>(littleAt(bytes, 16, 8));
  if (!countFits(count)) return {};
  std::vector<float> heights(kKeptSnowHeights);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    heights[i] = std::bit_cast<float>(static_cast<std::uint32_t>(littleAt(bytes, kKeptSnowHeaderBytes + 4 * i, 4)));
    if (!heightFits(heights[i])) return {};
  }
  return {count, std::move(heights), true};
}

std::string readKeptSnow(const std::string& path) {
  if (path.empty()) return {};
  // An empty result has the wrong size, so parseKeptSnow refuses it and the street starts bare.
  return os::readUpTo(path, kKeptSnowBytes + 1).value_or(std::string());
}

bool writeKeptSnow(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  if (bytes.empty()) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return !error;
  }
  const std::string temporary = ".writing." + std::to_string(os::ownProcessId());
  // True only when the step replaceWhole reports is done.
  return os::replaceWhole(path, bytes, temporary).failed == os::ReplaceResult::Step::done;
}

}  // namespace lum
