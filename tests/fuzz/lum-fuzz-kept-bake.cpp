// Kept bakes of any bytes: the header is checked against a key taken from the header itself (so that most
// inputs get past the name and the hashes), and a file taken up has exactly its pixels' bytes, which are then
// turned into the film's pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "rays/KeptFile.h"
#include "rays/KeptHash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool sealHeader = (data[0] & 1) != 0;  // a header whose own hash is made to match it
  const bool halfFilm = (data[0] & 2) != 0;
  ++data;
  --size;
  lum::KeptHeader header;
  std::memcpy(&header, data, std::min(size, lum::kKeptHeaderBytes));
  if (sealHeader) header.headerHash = lum::keptHash(&header, offsetof(lum::KeptHeader, headerHash));
  lum::RaysKeptKey key;
  key.name.assign(header.name, strnlen(header.name, sizeof header.name - 1));
  key.framingHash = header.framingHash;
  key.shaderKey = header.shaderKey;
  key.sceneHash = header.sceneHash;
  key.dice = header.dice;
  key.width = header.width;
  key.height = header.height;
  key.groupCount = header.groupCount;
  key.groupIndex = header.groupIndex;
  key.bounces = header.bounces;
  key.part = header.part;
  std::copy(std::begin(header.thingFields), std::end(header.thingFields), key.thingFields.begin());
  const lum::KeptReason reason = lum::checkKeptHeader(header, size, key);
  if (reason != lum::KeptReason::takenUp) return 0;
  const std::uint64_t pixels = std::uint64_t{key.width} * key.height;
  if (size != lum::kKeptHeaderBytes + pixels * lum::kKeptRecordBytes || header.pixelBytes != size - lum::kKeptHeaderBytes) {
    std::abort();
  }
  const std::vector<std::uint8_t> film = lum::filmPixelsOf(data + lum::kKeptHeaderBytes, pixels, halfFilm);
  if (film.size() != pixels * (halfFilm ? 8 : 16)) std::abort();
  return 0;
}
