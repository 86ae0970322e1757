#include "testing/PictureBombs.h"

#include <cstddef>
#include <span>

#include "win/Inflate.h"

namespace lum::testing {
namespace {

// DEFLATE's bit stream: fields from the least significant bit, Huffman codes from their most significant one.
class BitWriter {
 public:
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) put((value >> i) & 1);
  }
  std::string finish() {
    if (used_ != 0) bytes_.push_back(static_cast<char>(current_));
    return std::move(bytes_);
  }

 private:
  void put(std::uint32_t bit) {
    current_ |= bit << used_;
    if (++used_ == 8) {
      bytes_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string bytes_;
  std::uint32_t current_ = 0;
  int used_ = 0;
};

}  // namespace

std::string zeroDeflate(std::uint64_t count) {
  BitWriter out;
  out.bits(1, 1);  // the last block
  out.bits(1, 2);  // fixed codes
  const auto literalZero = [&out] { out.code(0x30, 8); };
  literalZero();
  std::uint64_t left = count - 1;
  for (; left >= 258; left -= 258) {
    out.code(0xC5, 8);  // length 258 (code 285)
    out.code(0, 5);     // distance 1
  }
  for (; left > 0; --left) literalZero();
  out.code(0, 7);  // end of block
  return out.finish();
}

namespace {

void putBig32(std::string& to, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<char>(value >> shift));
}

void putChunk(std::string& png, const char* type, const std::string& data) {
  putBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  png += typed;
  putBig32(png, crc32(std::as_bytes(std::span(typed.data(), typed.size()))));
}

}  // namespace

std::string zeroRowsPng(std::uint32_t width, std::uint32_t height) {
  std::string header;
  putBig32(header, width);
  putBig32(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, adaptive filters, no interlace
  const std::uint64_t rawBytes = (std::uint64_t{width} + 1) * height;  // each row starts with its filter byte
  std::string stream = "\x78\x01" + zeroDeflate(rawBytes);
  // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
  putBig32(stream, static_cast<std::uint32_t>((rawBytes % 65521) << 16 | 1));
  std::string png = "\x89PNG\r\n\x1A\n";
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", stream);
  putChunk(png, "IEND", {});
  return png;
}

std::string jpegClaiming(std::string jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (static_cast<unsigned char>(jpeg[at]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
  }
  return jpeg;
}

}  // namespace lum::testing
