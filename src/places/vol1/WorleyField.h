#pragma once
// Worley's warp field on the processor: 128 by 128 warp vectors made each frame from value noise whose third
// coordinate creeps with time and jumps on every onset or kick, each cell by the strength of a spectrum bin
// picked for it by hash, easing into the new values over 0.12 seconds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace lum {

// A hash of three numbers to [0, 1), in single precision.
float worleyHash(float x, float y, float z);
// Value noise over the integer lattice of `worleyHash`, eased with the quintic fade.
float worleyNoise(float x, float y, float z);

class WorleyField {
 public:
  static constexpr std::size_t kSide = 128;
  static constexpr std::size_t kCells = kSide * kSide;

  // Recomputes the warp; answers the length of its longest vector.
  float step(std::span<const float> values, double step, float amplitude, float cellSize, bool jump);

  const std::array<float, 2 * kCells>& warp() const { return warp_; }
  float maxWarp() const { return maxWarp_; }
  float blend() const { return blend_; }
  double creep() const { return creep_; }
  float to(std::size_t row, std::size_t column) const { return to_[row * kSide + column]; }

 private:
  std::array<float, kCells> from_{};
  std::array<float, kCells> to_{};
  float maxWarp_ = 0;
  float blend_ = 1;
  double creep_ = 0;
  bool started_ = false;
  std::array<float, 2 * kCells> warp_{};
};

}  // namespace lum
