#pragma once
// DEFLATE data decoded into an output whose size the caller already knows. Both succeed only when the output
// comes out exactly that long; neither allocates nor grows the output. Nothing is logged.
#include <cstddef>

namespace lum {

// Raw DEFLATE (RFC 1951); bytes after the last block are ignored.
bool inflateRaw(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength);

// A zlib stream (RFC 1950): method 8, a valid header check, no preset dictionary, and an Adler-32 in the input's
// last four bytes that matches the output.
bool inflateZlib(const unsigned char* input, std::size_t inputLength, unsigned char* output, std::size_t outputLength);

// The Adler-32 of the bytes (RFC 1950).
unsigned adler32(const unsigned char* bytes, std::size_t length);

}  // namespace lum
