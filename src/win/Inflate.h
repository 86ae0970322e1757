#pragma once
// DEFLATE data decoded into an output whose size the caller already knows, and the two checksums that go with
// it. Both decoders succeed only when the output comes out exactly that long; neither allocates nor grows the
// output. Nothing is logged.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace lum {

// Where raw DEFLATE decoded piece by piece takes its input and gives its output: the reader fills as much of
// the span as it has and answers the bytes given (0 at the end of the input, -1 when it cannot read); the writer
// takes each piece of output and answers false to stop.
using InflateReader = std::function<long long(std::span<std::byte>)>;
using InflateWriter = std::function<bool(std::span<const std::byte>)>;

// Raw DEFLATE decoded piece by piece through buffers of a fixed size, whatever the size of the output: true when
// the stream ended with exactly `outputLength` bytes given to the writer. Bytes after the last block are ignored.
bool inflateRawPieces(const InflateReader& read, const InflateWriter& write, std::uint64_t outputLength);

// Raw DEFLATE (RFC 1951); bytes after the last block are ignored.
bool inflateRaw(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength);

// A zlib stream (RFC 1950): method 8, a valid header check, no preset dictionary (the window size is not
// looked at), and an Adler-32 in the input's last four bytes that matches the output.
bool inflateZlib(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength);

// The Adler-32 of the bytes (RFC 1950).
std::uint32_t adler32(std::span<const std::byte> bytes);

// ZIP's and PNG's CRC-32 (reflected polynomial 0xEDB88320), continued from `crc` (0 to start).
std::uint32_t crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);

}  // namespace lum
