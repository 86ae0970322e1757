#pragma once
// Picture files that claim far more pixels than their size suggests, made in the test: a PNG whose rows are all
// zero compresses a thousand times over, so a few megabytes stand for gigabytes of pixels.
#include <cstdint>
#include <string>

namespace lum::testing {

// `count` zero bytes as raw DEFLATE: one block of fixed codes, a literal zero then copies of 258 bytes.
std::string zeroDeflate(std::uint64_t count);

// A whole 8-bit grey PNG of `width` × `height` zero pixels (about 1.6 bytes of file for every 258 pixels).
std::string zeroRowsPng(std::uint32_t width, std::uint32_t height);

// The JPEG given with the size in its first frame header replaced; unchanged when it has no frame header.
std::string jpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height);

}  // namespace lum::testing
