#pragma once
// A strict reader of a ZIP archive's central directory (with ZIP64), trusting nothing the archive says: every
// offset and size is checked against the archive before it is used.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lum::win {

struct ZipEntry {
  std::string name;  // the name's bytes, not converted
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
};

struct ZipDirectory {
  std::vector<ZipEntry> entries;
  bool read = false;
  std::string reason;  // why it was not read
  std::uint64_t directoryOffset = 0;
};

// Reads exactly the span's length at the offset; false otherwise.
using ZipReader = std::function<bool(std::uint64_t offset, std::span<std::byte> into)>;

ZipDirectory readZipDirectory(std::uint64_t archiveSize, const ZipReader& reader, std::uint64_t mostEntries);

// Where the entry's data starts, after its local header has been checked against the central entry.
std::optional<std::uint64_t> zipEntryData(const ZipEntry& entry, std::uint64_t directoryOffset,
                                          const ZipReader& reader);

}  // namespace lum::win
