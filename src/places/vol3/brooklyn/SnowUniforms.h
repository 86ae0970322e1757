#pragma once
// The block every part of Brooklyn reads: the kernels as bytes, the scene's shaders as vertex and fragment bytes,
// the show pass as its uniforms. 57 rows of four floats; the row numbers name what each part writes.
#include <array>
#include <cstddef>

namespace lum {

struct SnowUniforms {
  static constexpr std::size_t kRows = 57;
  // The rows by what they hold.
  static constexpr std::size_t kFrame = 0, kCamera = 1, kRight = 2, kUp = 3, kForward = 4, kFlakes = 5,
                               kSnow = 6, kField = 7, kDrive = 8, kCats = 9, kWalkers = 12, kCatMotion = 14,
                               kWalkerMotion = 17, kSeated = 19, kLineUp = 20, kSleds = 25, kSledLook = 27,
                               kPennants = 29, kBall = 30, kImprints = 31, kGlobe = 55, kGlobeSnow = 56;
  static constexpr std::size_t kImprintCount = 24;

  std::array<std::array<float, 4>, kRows> rows{};
};
static_assert(sizeof(SnowUniforms) == 912);

}  // namespace lum
