#include "win/Inflate.h"

// Only the image library's zlib decoder is used; its picture formats are left out, and its functions stay
// private to this file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_BMP
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_GIF
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_SUPPORT_ZLIB
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace lum {
namespace {

constexpr std::size_t mostBytes = 2147483647;

bool sizesFit(std::size_t inputLength, std::size_t leastInput, std::size_t outputLength) {
  return outputLength != 0 && outputLength <= mostBytes && inputLength >= leastInput && inputLength <= mostBytes;
}

}  // namespace

unsigned adler32(const unsigned char* bytes, std::size_t length) {
  constexpr unsigned modulus = 65521;
  constexpr std::size_t block = 5552;
  unsigned a = 1;
  unsigned b = 0;
  while (length > 0) {
    const std::size_t now = length < block ? length : block;
    for (std::size_t at = 0; at < now; ++at) {
      a += bytes[at];
      b += a;
    }
    a %= modulus;
    b %= modulus;
    bytes += now;
    length -= now;
  }
  return (b << 16) | a;
}

bool inflateRaw(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength) {
  if (input == nullptr || output == nullptr || !sizesFit(inputLength, 1, outputLength)) return false;
  const int written = stbi_zlib_decode_noheader_buffer(reinterpret_cast<char*>(output), static_cast<int>(outputLength),
                                                       reinterpret_cast<const char*>(input),
                                                       static_cast<int>(inputLength));
  return written >= 0 && static_cast<std::size_t>(written) == outputLength;
}

bool inflateZlib(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength) {
  if (input == nullptr || output == nullptr || !sizesFit(inputLength, 6, outputLength)) return false;
  const int written = stbi_zlib_decode_buffer(reinterpret_cast<char*>(output), static_cast<int>(outputLength),
                                              reinterpret_cast<const char*>(input), static_cast<int>(inputLength));
  if (written < 0 || static_cast<std::size_t>(written) != outputLength) return false;
  const unsigned char* tail = input + inputLength - 4;
  const unsigned stored = (unsigned{tail[0]} << 24) | (unsigned{tail[1]} << 16) | (unsigned{tail[2]} << 8) | tail[3];
  return adler32(output, outputLength) == stored;
}

}  // namespace lum
