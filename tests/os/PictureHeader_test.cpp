// The stored size read from a picture file's first bytes, for each kind whose header is read, and the refusal of
// sizes beyond what may be read.
#include "os/PictureHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace lum::os {
namespace {

// Builds a byte string from int values, each narrowed to char, so values above 127 can be written
// as they stand in a file.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int value : values) text.push_back(static_cast<char>(value));
  return text;
}

// The opening shared by the PNG rows; each row appends its own size bytes after it.
const std::string pngStart = bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});

// Each row pairs bytes with the kind and size readPictureHeader must give. A row cut before its
// size, or a malformed JPEG segment, still names the kind but gives 0 by 0, so a recognised kind
// alone does not mean a size was found.
TEST(PictureHeader, EachKindsSizeIsFoundWhereItsFileKeepsIt) {
  struct Case {
    const char* what;
    std::string bytes;
    PictureKind kind;
    std::uint32_t width;
    std::uint32_t height;
  };
  // A complete segment used by the first JPEG row, which the reader must step over to reach the
  // size.
  const std::string jfif = bytes({0xFF, 0xE0, 0, 16}) + std::string(14, 'j');
  const Case cases[] = {
      {"PNG", pngStart + bytes({0, 0, 0x75, 0x30, 0, 1, 0, 0}), PictureKind::png, 30000, 65536},
      {"PNG cut in its size", pngStart + bytes({0, 0, 0x75}), PictureKind::png, 0, 0},
      {"GIF", "GIF87a" + bytes({0x28, 0x23, 0x10, 0}), PictureKind::gif, 9000, 16},
      {"JPEG after fill bytes, a restart marker and its JFIF segment",
       bytes({0xFF, 0xD8}) + jfif + bytes({0xFF, 0xFF, 0xD0, 0xFF, 0xC2, 0, 17, 8, 0xFD, 0xE8, 0x01, 0x00}),
       PictureKind::jpeg, 256, 65000},
      {"JPEG whose Huffman tables come first", bytes({0xFF, 0xD8, 0xFF, 0xC4, 0, 2, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 3}),
       PictureKind::jpeg, 3, 2},
      {"JPEG whose scan starts before any frame", bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 17, 8, 0, 2, 0, 3}),
       PictureKind::jpeg, 0, 0},
      {"JPEG with a segment running past the bytes", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xFF}), PictureKind::jpeg, 0, 0},
      {"JPEG with a segment too short to be one", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 1, 0xFF, 0xC0}), PictureKind::jpeg, 0, 0},
      {"BMP stored top row first", "BM" + std::string(12, '\0') + bytes({40, 0, 0, 0, 0x10, 0x27, 0, 0, 0xF0, 0xD8, 0xFF, 0xFF}),
       PictureKind::bmp, 10000, 10000},
      {"BMP of the old kind", "BM" + std::string(12, '\0') + bytes({12, 0, 0, 0, 5, 0, 7, 0, 0, 0, 0, 0}),
       PictureKind::bmp, 5, 7},
      {"WebP, extended", "RIFF" + std::string(4, '\0') + "WEBPVP8X" + std::string(8, '\0') + bytes({0x2F, 0x75, 0, 0x0F, 0, 0, 0, 0}),
       PictureKind::webp, 30000, 16},
      {"WebP, lossless", "RIFF" + std::string(4, '\0') + "WEBPVP8L" + std::string(4, '\0') + bytes({0x2F, 0xFF, 0xC3, 0x0F, 0, 0, 0, 0, 0, 0}),
       PictureKind::webp, 1024, 64},
      {"WebP, lossy", "RIFF" + std::string(4, '\0') + "WEBPVP8 " + std::string(7, '\0') + bytes({0x9D, 0x01, 0x2A, 0x80, 0x02, 0xE0, 0x41}),
       PictureKind::webp, 640, 480},
      {"words", "these are words, not a picture", PictureKind::unknown, 0, 0},
      {"nothing", "", PictureKind::unknown, 0, 0},
  };
  // Kind, width and height are compared one by one, so a failure names the field that is wrong.
  for (const Case& c : cases) {
    const PictureHeader header = readPictureHeader(c.bytes);
    EXPECT_EQ(header.kind, c.kind) << c.what;
    EXPECT_EQ(header.width, c.width) << c.what;
    EXPECT_EQ(header.height, c.height) << c.what;
  }
}

// The limit is decimal. 8000 by 8000 is 64,000,000 pixels and passes, while 8001 by 8000 is
// 64,008,000 and is refused. A kind decoded reduced gets four times as much: 16000 by 16000 is
// 256,000,000 and passes. An empty kind name is worded as "stored so".
TEST(PictureHeader, OnlyAPictureDecodedReducedMayClaimMoreThan64MillionPixels) {
  EXPECT_EQ(storedSizeRefusal("PNG", false, 8000, 8000), "");
  EXPECT_EQ(storedSizeRefusal("PNG", false, 8001, 8000),
            "it is 8001 by 8000 pixels; at most 64 million are read of a picture stored as PNG");
  EXPECT_EQ(storedSizeRefusal("JPEG", true, 16000, 16000), "");
  EXPECT_EQ(storedSizeRefusal("JPEG", true, 65000, 65000),
            "it is 65000 by 65000 pixels; at most 256 million are read of a picture stored as JPEG");
  EXPECT_EQ(storedSizeRefusal("", false, 65535, 65535),
            "it is 65535 by 65535 pixels; at most 64 million are read of a picture stored so");
  // An unknown kind falls back to the given name in capitals. decodesReduced is asked with
  // lower-case names: jpeg yes, png no.
  EXPECT_EQ(pictureKindName(PictureKind::unknown, "tiff"), "TIFF");
  EXPECT_TRUE(decodesReduced("jpeg"));
  EXPECT_FALSE(decodesReduced("png"));
}

}  // namespace
}  // namespace lum::os
