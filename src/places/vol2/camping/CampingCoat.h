#pragma once
// Where the cows' hair locks grow, on the processor: the coated area of a hide mesh as a running sum a triangle
// (a triangle without coat adds nothing yet keeps its entry, so it is never picked), and locks scattered over
// that area from a fixed seed, one per 1.44 square centimetres, so that every build grows the same locks.
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

// 64 bytes a hide vertex or lock: position, coat (coated above 0.001), and what the points kernel fills.
struct CampingCowPoint {
  float position[3] = {};
  float coat = 0;
  float attributes[12] = {};
};
static_assert(sizeof(CampingCowPoint) == 64);

struct CampingCoat {
  static constexpr double kAreaPerLock = 0.000144;
  static constexpr std::uint32_t kScatterSeed = 20260917;

  // The running coated area after each triangle of `corners` (three a triangle) over `points`.
  static std::vector<double> runningArea(std::span<const CampingCowPoint> points, std::span<const std::uint32_t> corners);
  // `count` lock positions spread by area over the triangles, from the fixed seed.
  static std::vector<CampingCowPoint> scatter(std::span<const CampingCowPoint> points,
                                              std::span<const std::uint32_t> corners,
                                              const std::vector<double>& running, std::uint32_t count);
};

}  // namespace lum
