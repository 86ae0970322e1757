/*
 * Reads a ZIP archive's central directory through a caller's reader, then finds where one entry's
 * data starts. readZipDirectory searches the archive's tail backwards for the end record, follows
 * the ZIP64 locator when any of its fields is saturated, and bounds the directory against the end
 * record. It then walks each entry, filling saturated sizes and offsets from the entry's ZIP64
 * extra field. Every failure returns a ZipDirectory with read false and a reason. zipEntryData is
 * used afterwards with the directoryOffset from the same read, and checks the local header against
 * the central entry before answering.
 */
#include "pack/ZipDirectory.h"

#include <algorithm>
#include <array>

namespace lum::win {
namespace {

// endSearchBytes adds the largest comment a 16-bit length allows, so the end record must start
// within that many bytes of the archive's end.
constexpr std::uint64_t endRecordBytes = 22;
constexpr std::uint64_t endSearchBytes = endRecordBytes + 65535;
// Caps the directory at 64 MiB, so a large stated size is refused before the byte vector is
// allocated.
constexpr std::uint64_t mostDirectoryBytes = 64ull << 20;
constexpr std::uint32_t endSignature = 0x06054B50;
constexpr std::uint32_t locatorSignature = 0x07064B50;
constexpr std::uint32_t end64Signature = 0x06064B50;
constexpr std::uint32_t entrySignature = 0x02014B50;
constexpr std::uint32_t localSignature = 0x04034B50;
// A 32-bit field of all ones means that its real value is held in the ZIP64 data.
constexpr std::uint32_t all32 = 0xFFFFFFFF;

// Little-endian reads; the caller must make sure that 2, 4 or 8 bytes are there.
std::uint16_t u16(const std::byte* at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(at[0]) | std::to_integer<unsigned>(at[1]) << 8);
}
std::uint32_t u32(const std::byte* at) { return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16; }
std::uint64_t u64(const std::byte* at) { return u32(at) | static_cast<std::uint64_t>(u32(at + 4)) << 32; }

// Leaves read false and entries empty, so a caller needs to check only read.
ZipDirectory refused(const char* reason) {
  ZipDirectory directory;
  directory.reason = reason;
  return directory;
}

struct EndFacts {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::uint64_t limit = 0;  // the directory must end by here
};

// The ZIP64 end record the locator before the end record points at; the reason when it is not one.
std::optional<EndFacts> readEnd64(std::uint64_t end, const ZipReader& reader, const char*& reason) {
  // The 20-byte locator lies just before the end record, so less than 20 bytes before it cannot
  // hold one. The locator must also name disk 0 and fewer than two disks.
  if (end < 20) return reason = "a 64-bit ZIP with no locator", std::nullopt;
  std::array<std::byte, 20> locator{};
  if (!reader(end - 20, locator) || u32(locator.data()) != locatorSignature || u32(locator.data() + 4) != 0 ||
      u32(locator.data() + 16) >= 2) {
    return reason = "a 64-bit ZIP whose locator is not one", std::nullopt;
  }
  const std::uint64_t at = u64(locator.data() + 8);
  // The 56-byte record must lie wholly before the locator: with the locator at 1000 and the record
  // at 950, only 50 bytes remain, so it is refused.
  if (at > end - 20 || end - 20 - at < 56) return reason = "a 64-bit end record outside the archive", std::nullopt;
  std::array<std::byte, 56> record{};
  // Offsets 16 and 20 are disk numbers, and 24 and 32 are the entries on this disk and in all,
  // which must agree in a one-disk archive.
  if (!reader(at, record) || u32(record.data()) != end64Signature || u32(record.data() + 16) != 0 ||
      u32(record.data() + 20) != 0 || u64(record.data() + 24) != u64(record.data() + 32)) {
    return reason = "a 64-bit end record that is not one, or several disks", std::nullopt;
  }
  // The limit is the ZIP64 record's own start, so the directory must end before it.
  return EndFacts{u64(record.data() + 32), u64(record.data() + 40), u64(record.data() + 48), at};
}

// Takes the ZIP64 values out of an entry's extra area; the reason when the area breaks its form.
const char* takeExtra(std::span<const std::byte> extra, ZipEntry& entry, bool& sawZip64) {
  std::size_t at = 0;
  // Each field is a 4-byte id and size followed by its data; fewer than 4 trailing bytes are
  // ignored.
  while (extra.size() - at >= 4) {
    const std::uint16_t id = u16(extra.data() + at);
    const std::size_t size = u16(extra.data() + at + 2);
    if (size > extra.size() - at - 4) return "an extra field that ends short";
    if (id == 1) {
      sawZip64 = true;
      const std::byte* data = extra.data() + at + 4;
      std::size_t used = 0;
      // The ZIP64 field holds values only for fields that are saturated, in this fixed order. If
      // only compressedSize is all ones, it takes the first 8 bytes.
      for (std::uint64_t* value : {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset}) {
        if (*value != all32) continue;
        if (size - used < 8) return "a 64-bit field that ends short";
        *value = u64(data + used);
        used += 8;
      }
    }
    // A second field with id 1 finds no saturated value left, so it changes nothing.
    at += 4 + size;
  }
  return nullptr;
}

}  // namespace

ZipDirectory readZipDirectory(std::uint64_t archiveSize, const ZipReader& reader, std::uint64_t mostEntries) {
  if (archiveSize < endRecordBytes || !reader) return refused("too short to be a ZIP");
  // An archive shorter than the search span is read whole.
  const std::uint64_t tailSize = std::min(archiveSize, endSearchBytes);
  const std::uint64_t tailStart = archiveSize - tailSize;
  std::vector<std::byte> tail(tailSize);
  if (!reader(tailStart, tail)) return refused("its end could not be read");
  std::optional<std::uint64_t> found;
  // The scan goes from the last possible start backwards, and a hit counts only if its comment
  // length equals the bytes that follow it exactly. With a tail of 100 bytes and a record at 78,
  // the comment length must be 0.
  for (std::uint64_t at = tailSize - endRecordBytes + 1; at-- > 0;) {
    if (u32(tail.data() + at) == endSignature && u16(tail.data() + at + 20) == tailSize - at - endRecordBytes) {
      found = at;
      break;
    }
  }
  if (!found) return refused("no end of central directory record");
  const std::byte* record = tail.data() + *found;
  const std::uint64_t end = tailStart + *found;
  // Nonzero disk numbers, or a disk count that differs from the total, mean more than one disk.
  if (u16(record + 4) != 0 || u16(record + 6) != 0 || u16(record + 8) != u16(record + 10)) {
    return refused("a ZIP spread over several disks");
  }
  // The limit is the end record's offset, so the directory must end before it.
  EndFacts facts{u16(record + 10), u32(record + 12), u32(record + 16), end};
  // If any field is saturated, all three values are taken from the ZIP64 record.
  if (u16(record + 10) == 0xFFFF || u32(record + 12) == all32 || u32(record + 16) == all32) {
    const char* reason = nullptr;
    const auto end64 = readEnd64(end, reader, reason);
    if (!end64) return refused(reason);
    facts = *end64;
  }
  if (facts.entries > mostEntries) return refused("more entries than a pack holds");
  // Each subtraction comes only after the comparison that keeps it from wrapping around.
  if (facts.offset > facts.limit || facts.size > facts.limit - facts.offset || facts.size > mostDirectoryBytes) {
    return refused("a central directory outside the archive");
  }
  std::vector<std::byte> bytes(facts.size);
  // An empty directory is not read; if entries are then claimed, the loop refuses them because
  // left is below 46.
  if (facts.size != 0 && !reader(facts.offset, bytes)) return refused("its central directory could not be read");
  ZipDirectory directory;
  directory.directoryOffset = facts.offset;
  std::size_t at = 0;
  for (std::uint64_t index = 0; index < facts.entries; ++index) {
    const std::size_t left = bytes.size() - at;
    const std::byte* head = bytes.data() + at;
    // Each central header has 46 fixed bytes before its name.
    if (left < 46 || u32(head) != entrySignature) return refused("a central directory entry that is not one");
    ZipEntry entry;
    entry.flags = u16(head + 8);
    entry.method = u16(head + 10);
    entry.crc32 = u32(head + 16);
    entry.compressedSize = u32(head + 20);
    entry.uncompressedSize = u32(head + 24);
    const std::size_t nameLength = u16(head + 28);
    const std::size_t extraLength = u16(head + 30);
    const std::size_t commentLength = u16(head + 32);
    const std::uint16_t disk = u16(head + 34);
    entry.localHeaderOffset = u32(head + 42);
    // Each length is at most 65535, so this sum cannot overflow.
    if (46 + nameLength + extraLength + commentLength > left) return refused("a central directory entry that ends short");
    entry.name.assign(reinterpret_cast<const char*>(head + 46), nameLength);
    bool sawZip64 = false;
    // An extra area shorter than 4 bytes holds no field and is skipped.
    if (extraLength >= 4) {
      if (const char* reason = takeExtra(std::span(head + 46 + nameLength, extraLength), entry, sawZip64)) {
        return refused(reason);
      }
    }
    // A saturated value with no ZIP64 field to resolve it is refused.
    if (!sawZip64 && (entry.compressedSize == all32 || entry.uncompressedSize == all32 ||
                      entry.localHeaderOffset == all32)) {
      return refused("a 64-bit entry with no 64-bit field");
    }
    // Only disk numbers 0 and 65535 pass this check.
    if (disk >= 1 && disk <= 65534) return refused("an entry on another disk");
    // The 30-byte local header must fit before the directory.
    if (entry.localHeaderOffset > facts.offset || facts.offset - entry.localHeaderOffset < 30) {
      return refused("an entry outside the archive");
    }
    directory.entries.push_back(std::move(entry));
    // Bytes after the last counted entry are never looked at.
    at += 46 + nameLength + extraLength + commentLength;
  }
  directory.read = true;
  return directory;
}

std::optional<std::uint64_t> zipEntryData(const ZipEntry& entry, std::uint64_t directoryOffset,
                                          const ZipReader& reader) {
  const std::uint64_t local = entry.localHeaderOffset;
  // This bound is checked again here because the entry is taken as given.
  if (local > directoryOffset || directoryOffset - local < 30) return std::nullopt;
  std::array<std::byte, 30> head{};
  // The method at offset 8 and the name length at offset 26 must match the central entry.
  if (!reader(local, head) || u32(head.data()) != localSignature || u16(head.data() + 8) != entry.method ||
      u16(head.data() + 26) != entry.name.size()) {
    return std::nullopt;
  }
  // The data follows the 30-byte header, the name, and the local extra area whose length is at
  // offset 28; that extra area may differ from the central one.
  const std::uint64_t data = local + 30 + u16(head.data() + 26) + u16(head.data() + 28);
  // The compressed data must end by the directory's start.
  if (data > directoryOffset || directoryOffset - data < entry.compressedSize) return std::nullopt;
  if (!entry.name.empty()) {
    std::string name(entry.name.size(), '\0');
    // Reads the local name into a string of the same size and compares the two byte for byte.
    if (!reader(local + 30, std::as_writable_bytes(std::span(name))) || name != entry.name) return std::nullopt;
  }
  return data;
}

}  // namespace lum::win
