/*
 * Validates and unpacks the stored distance map, and checks that the three stored pictures form
 * one wall. `readCaveDistance` checks the tag, the exact length and the sides, and bounds the
 * unpacked size, all before allocating; only then does it inflate. Its outcome tells apart an
 * empty file, a malformed one and a failed unpack.
 */
#include "places/vol3/cave/CaveStoredFiles.h"

#include <cstring>

#include "win/Inflate.h"

namespace lum {
namespace {

constexpr std::size_t kHeaderBytes = 16;

// Reads `count` bytes little-endian; bytes 01 00 00 00 give 1. Callers keep `at + count` within
// the header, which was checked to be present.
std::uint32_t little(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// A side of zero is refused, as is any side above the device's largest.
bool sideFits(std::uint64_t side, std::uint32_t largestSide) { return side != 0 && side <= largestSide; }

}  // namespace

CaveDistance readCaveDistance(std::span<const std::uint8_t> file, std::uint32_t largestSide) {
  CaveDistance distance;
  // An empty file keeps the default `missing` outcome.
  if (file.empty()) return distance;
  distance.outcome = CaveDistance::Outcome::notDistance;
  if (file.size() < kHeaderBytes || std::memcmp(file.data(), "CAVD", 4) != 0) return distance;
  const std::uint32_t width = little(file, 4, 4), height = little(file, 8, 4), packed = little(file, 12, 4);
  // The stated packed length must account for the whole file exactly.
  if (packed == 0 || file.size() != kHeaderBytes + std::uint64_t{packed}) return distance;
  if (!sideFits(width, largestSide) || !sideFits(height, largestSide)) return distance;
  // The product is worked in 64 bits; a 4096×4096 map asks for 33,554,432 bytes.
  const std::uint64_t unpacked = std::uint64_t{width} * height * 2;
  if (unpacked > kCaveLargestUnpacked) return distance;
  distance.halves.assign(static_cast<std::size_t>(unpacked), 0);
  if (!inflateZlib(file.data() + kHeaderBytes, packed, distance.halves.data(), distance.halves.size())) {
    // On a failed unpack no partial data is returned.
    distance.halves.clear();
    distance.outcome = CaveDistance::Outcome::notUnpacked;
    return distance;
  }
  distance.width = width;
  distance.height = height;
  distance.outcome = CaveDistance::Outcome::made;
  return distance;
}

bool caveOneWall(CaveSize albedo, CaveSize fire, CaveSize distance) {
  // The distance map needs no check of its own against zero, because it must equal the albedo
  // size, which is checked to be nonzero.
  return albedo.width == fire.width && albedo.height == fire.height && albedo.width != 0 && albedo.height != 0 &&
         albedo.width % 4 == 0 && albedo.height % 4 == 0 && distance.width == albedo.width &&
         distance.height == albedo.height;
}

}  // namespace lum
