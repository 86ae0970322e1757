#pragma once
// A picture's stored size read from the first bytes of its file, before any picture loader sees it: a small
// file may claim a picture far larger than the memory there is (a decompression bomb), and most loaders hold
// the whole picture before they reduce it. Only a JPEG is decoded reduced, a quarter, an eighth of its size, so
// it may claim more pixels than the others.
#include <cstdint>
#include <string>
#include <string_view>

namespace lum::os {

enum class PictureKind : std::uint8_t { unknown, png, gif, jpeg, bmp, webp };

struct PictureHeader {
  PictureKind kind = PictureKind::unknown;
  std::uint32_t width = 0;  // both 0 when the size was not found in the bytes given
  std::uint32_t height = 0;
};

// How many of a file's first bytes `readPictureHeader` is given: a JPEG's size comes after its metadata.
inline constexpr std::size_t pictureHeaderBytes = 256 * 1024;

// The most pixels a picture may claim: one read whole, and a JPEG, which the loader decodes reduced.
inline constexpr std::uint64_t mostWholePixels = 64'000'000;
inline constexpr std::uint64_t mostReducedPixels = 256'000'000;

// The kind and stored size found in the file's first bytes (PNG's IHDR, GIF's screen, JPEG's frame, BMP's
// information header, WebP's frame or canvas); the kind alone, or nothing, when they hold no more.
PictureHeader readPictureHeader(std::string_view bytes);

// The kind's name as people know it ("PNG"); `loaderName`, the picture loader's own name for its format, is
// used for a kind this does not read (empty when there is none).
std::string pictureKindName(PictureKind kind, std::string_view loaderName = {});

// Whether the picture loader decodes the kind reduced, by the loader's own name for the format ("jpeg").
bool decodesReduced(std::string_view loaderName);

// Empty when a picture of that size may be read; otherwise the refusal in words that name the size.
std::string storedSizeRefusal(std::string_view kindName, bool reduced, std::uint32_t width, std::uint32_t height);

}  // namespace lum::os
