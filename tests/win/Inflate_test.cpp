// Decoding DEFLATE into an output of known size, and the checksums that go with it.
#include "win/Inflate.h"

#include <gtest/gtest.h>

#include <string>

namespace lum {
namespace {

// The zlib stream that zlibInto expects to decode to exactly "abc"; the cases below change single
// bytes of it to break its header or its checksum.
const std::string zlibAbc("\x78\x9c\x4b\x4c\x4a\x06\x00\x02\x4d\x01\x27", 11);
// These are the five bytes that follow zlibAbc's two-byte header, given to inflateRaw with no
// header and no checksum.
const std::string rawAbc("\x4b\x4c\x4a\x06\x00", 5);

// Passes only when inflateZlib succeeds and the zero-filled buffer equals the first `length` bytes
// of "abc". With length 4, substr stops at "abc", so the four-byte buffer can never match.
bool zlibInto(const std::string& input, std::size_t length) {
  std::string output(length, '\0');
  return inflateZlib(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                     reinterpret_cast<unsigned char*>(output.data()), output.size()) &&
         output == std::string("abc").substr(0, length);
}

// Answers only inflateRaw's own verdict on filling exactly `length` bytes.
bool rawInto(const std::string& input, std::size_t length) {
  std::string output(length, '\0');
  return inflateRaw(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
                    reinterpret_cast<unsigned char*>(output.data()), output.size());
}

// The output size is fixed in advance, and success means the stream produced exactly that many
// bytes: 2 or 4 for a 3-byte result fail, a byte after the zlib trailer fails, while raw input may
// carry bytes after its final block.
TEST(Inflate, FillsExactlyTheOutputItIsGiven) {
  struct Case {
    const char* name;
    bool zlib;
    std::string input;
    std::size_t length;
    bool ok;
  };
  std::string presetDictionary = zlibAbc;
  presetDictionary[1] = '\xBB';  // 0x78BB: a multiple of 31 with the dictionary bit set
  std::string methodFifteen = zlibAbc;
  // A low nibble of 15 in the first byte names a compression method other than deflate.
  methodFifteen[0] = '\x7F';
  methodFifteen[1] = '\x07';  // 0x7F07: a multiple of 31
  // Changing the second byte alone leaves the 16-bit header no longer a multiple of 31.
  std::string badCheck = zlibAbc;
  badCheck[1] = '\x9d';
  // In the stored-block cases, 03 00 reads little-endian as a length of 3, and fc ff reads as
  // 0xfffc, its one's complement. The bytes fc fe give 0xfefc instead, which must be refused. An
  // empty output must fail even for valid input.
  const Case cases[] = {
      {"zlib abc into 3", true, zlibAbc, 3, true},
      {"zlib abc into 2", true, zlibAbc, 2, false},
      {"zlib abc into 4", true, zlibAbc, 4, false},
      {"zlib abc and a byte more", true, zlibAbc + "x", 3, false},
      {"preset dictionary", true, presetDictionary, 3, false},
      {"method 15", true, methodFifteen, 3, false},
      {"header check broken", true, badCheck, 3, false},
      {"Adler-32 broken", true, zlibAbc.substr(0, 10) + "\x28", 3, false},
      {"too short for zlib", true, zlibAbc.substr(0, 5), 3, false},
      {"raw abc into 3", false, rawAbc, 3, true},
      {"raw abc with bytes after its last block", false, rawAbc + "trailing", 3, true},
      {"raw abc into 2", false, rawAbc, 2, false},
      {"raw abc into 4", false, rawAbc, 4, false},
      {"raw stored block whose length and complement disagree", false, std::string("\x01\x03\x00\xfc\xfe" "abc", 8), 3,
       false},
      {"raw stored block", false, std::string("\x01\x03\x00\xfc\xff" "abc", 8), 3, true},
      {"nothing in", false, "", 3, false},
      {"nothing out", false, rawAbc, 0, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(test.zlib ? zlibInto(test.input, test.length) : rawInto(test.input, test.length), test.ok) << test.name;
  }
  // Null input or output pointers are refused even when a nonzero length comes with them.
  unsigned char out[3];
  EXPECT_FALSE(inflateRaw(nullptr, 5, out, 3));
  EXPECT_FALSE(inflateZlib(reinterpret_cast<const unsigned char*>(zlibAbc.data()), zlibAbc.size(), nullptr, 3));
}

TEST(Checksums, MatchTheReferenceValues) {
  // Values from Python's zlib.crc32 and zlib.adler32.
  const auto bytes = [](const std::string& text) { return std::as_bytes(std::span(text.data(), text.size())); };
  // The checksum of no bytes is 0.
  EXPECT_EQ(crc32(bytes("")), 0u);
  EXPECT_EQ(crc32(bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32(bytes("abc")), 0x352441C2u);
  // Passing the first piece's value as the second argument continues the checksum, so "12345" then
  // "6789" equals "123456789" taken at once.
  EXPECT_EQ(crc32(bytes("6789"), crc32(bytes("12345"))), 0xCBF43926u) << "continued in pieces";
  EXPECT_EQ(adler32(bytes("abc")), 0x024D0127u);
  // 100000 bytes of 0xff push both running sums far past 65521, Adler-32's modulus, so this value
  // checks the reduction.
  EXPECT_EQ(adler32(bytes(std::string(100000, '\xff'))), 0x149A302Cu);
}

}  // namespace
}  // namespace lum
