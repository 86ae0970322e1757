/*
 * Computes classic improved 3D gradient noise. The point is split into a lattice cell and a
 * fraction, the eight cell corners are hashed through the permutation table, each corner's
 * gradient is dotted with the offset from that corner, and the results are blended with the fade
 * curve.
 */
#include "places/common/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace lum {
namespace {

// The reference permutation; every index into it is taken modulo 256, which reads as its doubled table would.
constexpr std::array<std::uint8_t, 256> permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Masking with 255 keeps every index in the table, including sums such as p(X) + Y that can reach
// 510.
int p(int index) { return permutation[static_cast<std::size_t>(index & 255)]; }

// 6t⁵ − 15t⁴ + 10t³ goes from 0 to 1, and its first and second derivatives are 0 at both ends, so
// the blend is smooth across cell borders.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double lerp(double t, double a, double b) { return a + t * (b - a); }

double grad(int hash, double x, double y, double z) {
  // The low four bits choose which two of x, y and z are used and their signs. Values 12 to 15
  // repeat earlier choices, so 12 directions come out of 16.
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// The lattice cell of a coordinate: its floor truncated to 32 bits, low 8 bits kept.
int cell(double floored) { return static_cast<int>(static_cast<std::int32_t>(floored)) & 255; }

}  // namespace

double perlinNoise(double x, double y, double z) {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // The cell is taken from the floor, so −0.5 falls in cell 255 with fraction 0.5.
  const int X = cell(fx), Y = cell(fy), Z = cell(fz);
  // Each fraction is in [0, 1) and becomes the offset from the cell's low corner.
  x -= fx;
  y -= fy;
  z -= fz;
  const double u = fade(x), v = fade(y), w = fade(z);
  // Hashing chains the coordinates: X, then Y, then Z are added in turn before each lookup.
  const int A = p(X) + Y, AA = p(A) + Z, AB = p(A + 1) + Z;
  const int B = p(X + 1) + Y, BA = p(B) + Z, BB = p(B + 1) + Z;
  // At a whole-numbered point all three fractions are 0. The fades are then 0, so only grad(p(AA),
  // 0, 0, 0) = 0 remains.
  return lerp(w,
              lerp(v, lerp(u, grad(p(AA), x, y, z), grad(p(BA), x - 1, y, z)),
                   lerp(u, grad(p(AB), x, y - 1, z), grad(p(BB), x - 1, y - 1, z))),
              lerp(v, lerp(u, grad(p(AA + 1), x, y, z - 1), grad(p(BA + 1), x - 1, y, z - 1)),
                   lerp(u, grad(p(AB + 1), x, y - 1, z - 1), grad(p(BB + 1), x - 1, y - 1, z - 1))));
}

}  // namespace lum
