#pragma once
// The program's 64-bit hash of a block of bytes, for kept pictures, their pixels and shader keys: FNV-1a over
// whole little-endian words, each word's product folded by a shift of 29, then the remaining bytes one by one,
// and the result folded once by 32.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lum {

std::uint64_t keptHash(const void* bytes, std::size_t length);
inline std::uint64_t keptHash(std::string_view bytes) { return keptHash(bytes.data(), bytes.size()); }

}  // namespace lum
