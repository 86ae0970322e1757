#pragma once
// Rurav Udedivore's smear of its 68 × 256 history: every height first grows to the weighted largest of its
// neighbours, which widens thin spectral lines into mountains, then is blurred, which rounds them; two widths
// are mixed with the unsmeared history, and the last rows fade so the range ends softly at the horizon.
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

// Gaussian weights across the columns and along the rows, the centre first.
struct SmearKernel {
  std::vector<float> across;
  std::int32_t acrossRadius = 0;
  std::vector<float> along;
  std::int32_t alongRadius = 0;

  // The kernel for a width in world units (a column is 288/255 units wide, a row 3 deep).
  static SmearKernel gaussian(float width);

  // Envelope across, envelope along, blur across, blur along on the 68 × 256 grid; neighbours outside the grid
  // are left out. `scratch` and `result` are sized here.
  void apply(std::span<const float> grid, std::vector<float>& scratch, std::vector<float>& result) const;
};

// The place's two kernels, of widths 1 and 3.
const SmearKernel& narrowSmear();
const SmearKernel& wideSmear();

// The history and both smears summed and halved, the last 8 rows faded; a plain copy when the history is not
// 68 × 256 heights.
void smearOnCpu(std::span<const float> history, std::vector<float>& smeared);

}  // namespace lum
