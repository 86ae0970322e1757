/*
 * The cave's shared pure helpers: a salted integer hash turned into a uniform number, a clamped
 * smoothstep, a three-sine sway, and a parser for the fire surge settings. None of them keeps any
 * state.
 */
#include "places/vol3/cave/CaveDraws.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lum {

double caveHash01(std::uint32_t counter, std::uint32_t salt) {
  std::uint32_t x = counter * 0x9E3779B1u + salt;
  x ^= x >> 15;
  x *= 0x85EBCA77u;
  x ^= x >> 13;
  x *= 0xC2B2AE3Du;
  x ^= x >> 16;
  // The top 24 bits scaled by 2⁻²⁴ give a value from 0 up to just below 1.
  return static_cast<double>(x >> 8) * 0x1p-24;
}

double caveSmoothstep(double x) {
  const double t = std::clamp(x, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double caveWobble(double u) {
  constexpr double kTurn = 6.283185307;
  return 0.5 * std::sin(kTurn * 0.31 * u) + 0.3 * std::sin(kTurn * 0.57 * u + 1.7) + 0.2 * std::sin(kTurn * u + 4.1);
}

std::array<double, 4> caveSurgeSettings(const char* text) {
  std::array<double, 4> settings{3, 0.7, 1.2, 4};
  if (text == nullptr) return settings;
  float read[4] = {};
  // sscanf stops at the first field that fails. On empty text it returns EOF, which is negative,
  // so the loop below copies nothing and the defaults stay.
  const int count = std::sscanf(text, "%f,%f,%f,%f", &read[0], &read[1], &read[2], &read[3]);
  for (int i = 0; i < count && i < 4; ++i) settings[static_cast<std::size_t>(i)] = read[i];
  return settings;
}

}  // namespace lum
