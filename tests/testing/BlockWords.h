#pragma once
// Reading a uniform block the way its shaders do: by byte offset, so that a test checks the layout as well as
// the value.
#include <cstddef>
#include <cstring>

namespace lum::testing {

// The float `offset` bytes into `block`.
template <class Block>
float floatAt(const Block& block, std::size_t offset) {
  float value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&block) + offset, sizeof value);
  return value;
}

}  // namespace lum::testing
