// Any bytes in place of the pack's archive are read as a central directory or refused with a reason, never a
// crash; every entry read lies inside the archive, and its data offset, when found, leaves room for its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pack/ZipDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lum::win::ZipReader reader = [&](std::uint64_t offset, std::span<std::byte> into) {
    if (offset > size || into.size() > size - offset) return false;
    std::memcpy(into.data(), data + offset, into.size());
    return true;
  };
  const lum::win::ZipDirectory directory = lum::win::readZipDirectory(size, reader, 100000);
  if (!directory.read) {
    if (directory.reason.empty()) std::abort();
    return 0;
  }
  if (directory.directoryOffset > size) std::abort();
  for (const lum::win::ZipEntry& entry : directory.entries) {
    if (entry.localHeaderOffset + 30 > directory.directoryOffset) std::abort();
    if (const auto at = lum::win::zipEntryData(entry, directory.directoryOffset, reader)) {
      if (*at > directory.directoryOffset || directory.directoryOffset - *at < entry.compressedSize) std::abort();
    }
  }
  return 0;
}
