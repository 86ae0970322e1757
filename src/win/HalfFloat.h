#pragma once
// IEEE binary16 conversions of the pictures' pixels, by the processor's own instructions: round to nearest even,
// infinity from 65520 up, subnormal halves below 2^-14.
#include <immintrin.h>

#include <cstdint>

namespace lum {

inline std::uint16_t toHalf(float value) {
  return static_cast<std::uint16_t>(_cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

inline float fromHalf(std::uint16_t half) { return _cvtsh_ss(half); }

}  // namespace lum
