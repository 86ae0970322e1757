#pragma once
// The cloth banner that hangs above each cheese with its name: 6 rows of 24 points on a rope that sags as the
// American's story slackens it, blown by a wind that stills with it, held together by four passes of
// constraints a half step. `FortressCloth` is the block the banner's shader draws.
#include <array>
#include <cstdint>

#include "places/vol3/cheese/FortressAim.h"

namespace lum {

struct FortressCloth {
  float aspect = 1, labelAspect = 4, one = 1, zero = 0;
  std::array<std::array<float, 4>, 144> points{};
};
static_assert(sizeof(FortressCloth) == 2320);

class FortressBanner {
 public:
  static constexpr int kRows = 6, kColumns = 24;

  // Hangs every point from the rope at rest; `offset` is the cheese's, `slack` the first story value.
  void hang(FortressVec offset, float slack);
  // Two half steps of the wind and the constraints at `time`; nothing moves while dt is 0.
  bool step(double time, double dt, FortressVec offset, float slack);
  // The block for the frame: the picture's aspect, the label's, then the points.
  void fill(FortressCloth& cloth, float aspect, float labelAspect) const;

  const FortressVec& point(int row, int column) const { return now_[std::size_t(row * kColumns + column)]; }
  bool stepped() const { return stepped_; }

 private:
  FortressVec ropePoint(int column, FortressVec offset, float slack) const;
  void blow(float windTime, float still, float c);
  void constrain(FortressVec offset, float slack);
  void pull(std::size_t a, std::size_t b, float rest, bool aPinned);

  std::array<FortressVec, 144> now_{}, before_{};
  bool stepped_ = false;
};

}  // namespace lum
