#pragma once
// The program's one real FFT, shared by the spectrum analyser and the melody tracker's front end.
//
// N = 2^log2n real values x are packed as M = N/2 complex values z[k] = real[k] + i·imag[k] = x[2k] + i·x[2k+1]
// and transformed in place. The result is doubled: for k = 1 … M−1, real[k] + i·imag[k] = 2·X[k], with
// X[k] = Σ x[n]·e^(−2πi·kn/N); real[0] = 2·X[0]; imag[0] = 2·X[N/2].
#include <memory>

namespace lum {

// Twiddle tables for transforms of up to 2^log2n real points (allocated aligned to 64 bytes).
struct alignas(64) FourierSetup {
  static constexpr int largestLog2n = 11;
  int log2n = largestLog2n;
  double cosTable[1 << (largestLog2n - 1)];  // cos(−2π·k / 2^log2n)
  double sinTable[1 << (largestLog2n - 1)];  // sin(−2π·k / 2^log2n)
};

// Makes the tables; empty when the memory could not be had.
std::unique_ptr<FourierSetup> makeFourierSetup();

// The transform above over `real` and `imag`, each 2^(log2n − 1) values; 1 ≤ log2n ≤ setup.log2n.
void forwardRealFft(const FourierSetup& setup, float* real, float* imag, int log2n);

}  // namespace lum
