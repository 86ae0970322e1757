#pragma once
// Small ZIP archives made byte by byte for the reader's tests, with the offsets of their records so that a test
// can break one field at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "win/Inflate.h"

namespace lum::testing {

struct ZipItem {
  std::string name;
  std::string data;            // the bytes stored in the archive (already deflated for method 8)
  std::uint16_t method = 0;
  std::uint64_t plainSize = 0;  // the uncompressed size; for method 0 the data's size when left 0
  std::string plain;           // the uncompressed bytes, for the CRC-32 (the data when empty and stored)
  std::uint16_t flags = 0;
};

struct ZipMade {
  std::string bytes;
  std::vector<std::size_t> local;    // each item's local header
  std::vector<std::size_t> central;  // each item's central directory entry
  std::size_t end = 0;               // the end of central directory record
};

inline void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
inline void put64(std::string& out, std::uint64_t value) {
  put32(out, static_cast<std::uint32_t>(value));
  put32(out, static_cast<std::uint32_t>(value >> 32));
}
inline void set16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
inline void set32(std::string& bytes, std::size_t at, std::uint32_t value) {
  set16(bytes, at, value & 0xFFFF);
  set16(bytes, at + 2, value >> 16);
}

// A plain archive; with `zip64`, every entry's sizes and offset sit in a ZIP64 extra field and the end records
// are the 64-bit ones with the classic record's fields at their maximum.
inline ZipMade makeZip(const std::vector<ZipItem>& items, bool zip64 = false) {
  ZipMade made;
  std::string& out = made.bytes;
  std::vector<std::uint32_t> crcs;
  for (const ZipItem& item : items) {
    const std::string& plain = item.plain.empty() && item.method == 0 ? item.data : item.plain;
    crcs.push_back(crc32(std::as_bytes(std::span(plain.data(), plain.size()))));
    made.local.push_back(out.size());
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, item.flags);
    put16(out, item.method);
    put32(out, 0);
    put32(out, crcs.back());
    put32(out, static_cast<std::uint32_t>(item.data.size()));
    put32(out, static_cast<std::uint32_t>(item.plainSize != 0 ? item.plainSize : plain.size()));
    put16(out, static_cast<std::uint32_t>(item.name.size()));
    put16(out, 0);
    out += item.name;
    out += item.data;
  }
  const std::size_t directory = out.size();
  for (std::size_t index = 0; index < items.size(); ++index) {
    const ZipItem& item = items[index];
    const std::string& plain = item.plain.empty() && item.method == 0 ? item.data : item.plain;
    const std::uint64_t plainSize = item.plainSize != 0 ? item.plainSize : plain.size();
    made.central.push_back(out.size());
    put32(out, 0x02014B50);
    put16(out, 20);
    put16(out, 20);
    put16(out, item.flags);
    put16(out, item.method);
    put32(out, 0);
    put32(out, crcs[index]);
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(item.data.size()));
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(plainSize));
    put16(out, static_cast<std::uint32_t>(item.name.size()));
    put16(out, zip64 ? 28 : 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(made.local[index]));
    out += item.name;
    if (zip64) {
      put16(out, 1);
      put16(out, 24);
      put64(out, plainSize);
      put64(out, item.data.size());
      put64(out, made.local[index]);
    }
  }
  const std::size_t directorySize = out.size() - directory;
  if (zip64) {
    const std::size_t end64 = out.size();
    put32(out, 0x06064B50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, items.size());
    put64(out, items.size());
    put64(out, directorySize);
    put64(out, directory);
    put32(out, 0x07064B50);
    put32(out, 0);
    put64(out, end64);
    put32(out, 1);
  }
  made.end = out.size();
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
  put16(out, zip64 ? 0xFFFF : static_cast<std::uint32_t>(items.size()));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directorySize));
  put32(out, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory));
  put16(out, 0);
  return made;
}

// "abc" as raw DEFLATE, with its plain form.
inline ZipItem deflatedAbc(const std::string& name) {
  return {name, std::string("\x4b\x4c\x4a\x06\x00", 5), 8, 3, "abc", 0};
}

}  // namespace lum::testing
