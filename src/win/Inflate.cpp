/*
 * Wraps zlib for whole-buffer and streamed DEFLATE decoding and for its two checksums. inflateRaw
 * and inflateZlib decode into a buffer of exactly the expected size through inflateBlocks;
 * inflateZlib first checks the two-byte header and afterwards the Adler-32 trailer.
 * inflateRawPieces pulls input and pushes output through callbacks in 1 MiB pieces. Each path
 * succeeds only when the decoded size equals the size asked for.
 */
#include "win/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace lum {
namespace {

constexpr std::size_t mostBytes = 2147483647;
constexpr std::size_t pieceBytes = 1 << 20;

bool sizesFit(std::size_t inputLength, std::size_t leastInput, std::size_t outputLength) {
  // Keeping both lengths at or below mostBytes lets the casts to uInt in inflateBlocks keep the
  // whole length; an empty output is refused.
  return outputLength != 0 && outputLength <= mostBytes && inputLength >= leastInput && inputLength <= mostBytes;
}

// Decodes raw DEFLATE blocks until the last one ends; true when that filled the output exactly.
bool inflateBlocks(const unsigned char* input, std::size_t inputLength, unsigned char* output,
                   std::size_t outputLength) {
  z_stream stream{};
  // Window bits of -15 select raw DEFLATE, with no zlib header or trailer.
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(input);
  stream.avail_in = static_cast<uInt>(inputLength);
  stream.next_out = output;
  stream.avail_out = static_cast<uInt>(outputLength);
  const int result = inflate(&stream, Z_FINISH);
  // Too little output stops short of Z_STREAM_END, and too much leaves avail_out above 0, so both
  // cases fail.
  const bool whole = result == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  return whole;
}

template <typename Sum>
std::uint32_t inPieces(std::span<const std::byte> bytes, std::uint32_t start, Sum sum) {
  std::uint32_t value = start;
  while (!bytes.empty()) {
    // zlib's checksums take a uInt length, so long spans are summed in 1 GiB slices, each
    // continuing from the previous value.
    const std::size_t now = std::min<std::size_t>(bytes.size(), 1u << 30);
    value = static_cast<std::uint32_t>(
        sum(value, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(now)));
    bytes = bytes.subspan(now);
  }
  return value;
}

}  // namespace

std::uint32_t adler32(std::span<const std::byte> bytes) { return inPieces(bytes, 1, ::adler32); }

std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc) { return inPieces(bytes, crc, ::crc32); }

bool inflateRaw(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength) {
  if (input == nullptr || output == nullptr || !sizesFit(inputLength, 1, outputLength)) return false;
  return inflateBlocks(input, inputLength, output, outputLength);
}

bool inflateRawPieces(const InflateReader& read, const InflateWriter& write, std::uint64_t outputLength) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  std::vector<unsigned char> input(pieceBytes);
  std::vector<unsigned char> output(pieceBytes);
  std::uint64_t given = 0;
  bool failed = false;
  int result = Z_OK;
  while (result != Z_STREAM_END && !failed) {
    if (stream.avail_in == 0) {
      const long long got = read(std::as_writable_bytes(std::span(input)));
      // A reader that answers more bytes than the buffer holds is treated like a failed read.
      if (got <= 0 || static_cast<std::uint64_t>(got) > input.size()) {
        failed = true;  // the input ended before the stream did, or could not be read
        break;
      }
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    result = inflate(&stream, Z_NO_FLUSH);
    // Wanting more input is no fault: the next pass reads it.
    if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && stream.avail_in == 0)) {
      failed = true;
      break;
    }
    const std::size_t made = output.size() - stream.avail_out;
    given += made;
    // Failing as soon as the total passes outputLength keeps the surplus piece from ever reaching
    // the writer.
    if (given > outputLength) failed = true;
    if (!failed && made > 0 && !write(std::as_bytes(std::span(output.data(), made)))) failed = true;
  }
  inflateEnd(&stream);
  // A stream that ends short of outputLength fails here as well.
  return !failed && given == outputLength;
}

bool inflateZlib(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength) {
  if (input == nullptr || output == nullptr || !sizesFit(inputLength, 6, outputLength)) return false;
  const unsigned method = input[0] & 15u;
  const bool presetDictionary = (input[1] & 0x20u) != 0;
  // Example: the header bytes 0x78 0x9C give method 8, 0x789C = 30876 = 31 × 996, and bit 0x20 of
  // 0x9C is clear, so there is no preset dictionary and the check passes.
  if (method != 8 || (input[0] * 256u + input[1]) % 31 != 0 || presetDictionary) return false;
  // The 6 bytes left out are the 2-byte header and the 4-byte big-endian Adler-32 trailer read
  // below.
  if (!inflateBlocks(input + 2, inputLength - 6, output, outputLength)) return false;
  const unsigned char* tail = input + inputLength - 4;
  const std::uint32_t stored = (std::uint32_t{tail[0]} << 24) | (std::uint32_t{tail[1]} << 16) |
                               (std::uint32_t{tail[2]} << 8) | tail[3];
  return adler32(std::as_bytes(std::span(output, outputLength))) == stored;
}

}  // namespace lum
