/*
 * Turns a counter and a stream number into a repeatable fraction through an integer hash.
 * terraceDraw divides all 32 bits by 2^32; terraceDraw24 mixes once more and keeps a 24-bit value
 * below 2^24, so the fraction is exact in a float and stays below 1.
 */
#include "places/vol3/calderine/TavernaUniforms.h"

namespace lum {
namespace {

std::uint32_t mixed(std::uint32_t n, std::uint32_t stream) {
  std::uint32_t x = n * 0x9E3779B1u + stream;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  return x;
}

}  // namespace

float terraceDraw(std::uint32_t n, std::uint32_t stream) {
  return static_cast<float>(double(mixed(n, stream)) / 4294967296.0);
}

float terraceDraw24(std::uint32_t n, std::uint32_t stream) {
  const std::uint32_t x = mixed(n, stream) * 0xC2B2AE3Du;
  return static_cast<float>(double((x >> 8) ^ (x >> 24)) / 16777216.0);
}

}  // namespace lum
