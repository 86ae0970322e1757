/*
 * Reads a picture's kind and stored size from the first bytes of its file without decoding it.
 * readPictureHeader picks a kind by the leading signature and hands the bytes to that kind's
 * reader. Each reader returns the kind alone, with no size, when the bytes are too short or the
 * expected chunk is absent. pictureKindName gives a display name, and storedSizeRefusal compares
 * width × height with a pixel limit and returns a reason sentence, empty when the picture fits.
 */
#include "os/PictureHeader.h"

#include <cctype>

namespace lum::os {
namespace {

// The unsigned char cast keeps bytes above 0x7F from being sign-extended.
std::uint32_t byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// Readers of numbers at an offset the caller has checked lies within the bytes.
std::uint32_t big16(std::string_view bytes, std::size_t at) { return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1); }
// Built from two big-endian halves: bytes 00 00 01 00 give 256.
std::uint32_t big32(std::string_view bytes, std::size_t at) { return big16(bytes, at) << 16 | big16(bytes, at + 2); }
std::uint32_t little16(std::string_view bytes, std::size_t at) {
  return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}
std::uint32_t little24(std::string_view bytes, std::size_t at) {
  return little16(bytes, at) | byteAt(bytes, at + 2) << 16;
}
// Two little-endian halves, low half first.
std::uint32_t little32(std::string_view bytes, std::size_t at) {
  return little16(bytes, at) | little16(bytes, at + 2) << 16;
}

PictureHeader sized(PictureKind kind, std::uint32_t width, std::uint32_t height) { return {kind, width, height}; }

PictureHeader pngHeader(std::string_view bytes) {
  // PNG's width and height follow the IHDR name at bytes 16 and 20; fewer than 24 bytes leave the
  // size zero.
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return {PictureKind::png};
  return sized(PictureKind::png, big32(bytes, 16), big32(bytes, 20));
}

PictureHeader gifHeader(std::string_view bytes) {
  if (bytes.size() < 10) return {PictureKind::gif};
  // GIF's little-endian width and height sit at bytes 6 and 8.
  return sized(PictureKind::gif, little16(bytes, 6), little16(bytes, 8));
}

// A start-of-frame marker: C0 to CF but for the Huffman tables (C4), the reserved C8 and the arithmetic
// conditioning (CC).
bool isFrameMarker(std::uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments up to the first frame header; the scan's start before any frame leaves the size unknown.
PictureHeader jpegHeader(std::string_view bytes) {
  // Starts past the two-byte start-of-image marker.
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    // Anything but 0xFF where a marker should be ends the walk with the size unknown.
    if (byteAt(bytes, at) != 0xFF) return {PictureKind::jpeg};
    const std::uint32_t marker = byteAt(bytes, at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // `at` now points at the segment's length field.
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    if (marker == 0xD9 || marker == 0xDA || at + 2 > bytes.size()) return {PictureKind::jpeg};
    // The length counts its own two bytes but not the marker, so adding it lands on the next
    // marker.
    const std::uint32_t length = big16(bytes, at);
    if (length < 2) return {PictureKind::jpeg};
    if (isFrameMarker(marker)) {
      if (length < 7 || at + 7 > bytes.size()) return {PictureKind::jpeg};
      // In the frame segment the height, at +3, comes before the width, at +5.
      return sized(PictureKind::jpeg, big16(bytes, at + 5), big16(bytes, at + 3));
    }
    at += length;
  }
  return {PictureKind::jpeg};
}

PictureHeader bmpHeader(std::string_view bytes) {
  if (bytes.size() < 26) return {PictureKind::bmp};
  // A 12-byte header stores 16-bit sides; the larger headers store signed 32-bit sides.
  if (little32(bytes, 14) == 12) return sized(PictureKind::bmp, little16(bytes, 18), little16(bytes, 20));
  const auto width = static_cast<std::int32_t>(little32(bytes, 18));
  const auto height = static_cast<std::int32_t>(little32(bytes, 22));
  // A picture stored top row first gives its height as negative.
  const auto side = [](std::int32_t value) {
    // Negation goes through 64 bits, so INT32_MIN gives 2147483648 instead of overflowing.
    return value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::uint32_t>(value);
  };
  return sized(PictureKind::bmp, side(width), side(height));
}

PictureHeader webpHeader(std::string_view bytes) {
  if (bytes.size() < 30) return {PictureKind::webp};
  const std::string_view chunk = bytes.substr(12, 4);
  // VP8X stores each side less one in 24 bits: bytes FF 00 00 give 256.
  if (chunk == "VP8X") return sized(PictureKind::webp, little24(bytes, 24) + 1, little24(bytes, 27) + 1);
  if (chunk == "VP8L" && byteAt(bytes, 20) == 0x2F) {
    const std::uint32_t bits = little32(bytes, 21);
    // Width is the low 14 bits and height the next 14, each stored less one.
    return sized(PictureKind::webp, (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
  }
  if (chunk == "VP8 " && byteAt(bytes, 23) == 0x9D && byteAt(bytes, 24) == 0x01 && byteAt(bytes, 25) == 0x2A) {
    // After the three checked bytes, each side is the low 14 bits of a 16-bit value.
    return sized(PictureKind::webp, little16(bytes, 26) & 0x3FFF, little16(bytes, 28) & 0x3FFF);
  }
  return {PictureKind::webp};
}

// Truncates: 2'500'000 gives "2 million".
std::string millions(std::uint64_t pixels) { return std::to_string(pixels / 1'000'000) + " million"; }

}  // namespace

PictureHeader readPictureHeader(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return pngHeader(bytes);
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return gifHeader(bytes);
  if (bytes.starts_with("\xFF\xD8\xFF")) return jpegHeader(bytes);
  if (bytes.starts_with("BM")) return bmpHeader(bytes);
  // The WebP form check needs 12 bytes.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return webpHeader(bytes);
  // No signature matches: unknown kind, size zero.
  return {};
}

std::string pictureKindName(PictureKind kind, std::string_view loaderName) {
  switch (kind) {
    case PictureKind::png: return "PNG";
    case PictureKind::gif: return "GIF";
    case PictureKind::jpeg: return "JPEG";
    case PictureKind::bmp: return "BMP";
    case PictureKind::webp: return "WebP";
    case PictureKind::unknown: break;
  }
  // Unknown kinds show the loader's name in capitals: "tiff" gives "TIFF".
  std::string name(loaderName);
  for (char& letter : name) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return name;
}

// Only the "jpeg" loader counts as reduced, which selects mostReducedPixels as the limit.
bool decodesReduced(std::string_view loaderName) { return loaderName == "jpeg"; }

std::string storedSizeRefusal(std::string_view kindName, bool reduced, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t most = reduced ? mostReducedPixels : mostWholePixels;
  // The product is taken in 64 bits, so 65535 × 65535 cannot overflow; at or under the limit there
  // is no refusal.
  if (std::uint64_t{width} * height <= most) return {};
  // An empty kind name gives "stored so".
  const std::string stored = kindName.empty() ? "so" : "as " + std::string(kindName);
  return "it is " + std::to_string(width) + " by " + std::to_string(height) + " pixels; at most " + millions(most) +
         " are read of a picture stored " + stored;
}

}  // namespace lum::os
