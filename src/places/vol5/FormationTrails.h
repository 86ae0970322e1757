#pragma once
// The formation's smoke trails and turn lean, and the framing that places the echelon in the picture. Each
// trail keeps the heights of the last 24 samples of its jet's smoke, one every 14 metres flown, so the shaders
// draw 336 metres of smoke behind each jet. The turn lean tilts a jet sideways while its nose swings as it rolls.
#include <array>
#include <cstdint>

namespace lum {

struct FormationBands;
struct FormationJets;

// Where the echelon stands for an aspect: the tangent s of half the picture's width, the depth H of the nearest
// station, the distance D to the echelon's middle, the first station's x and z and the middle's x.
struct FormationFraming {
  double s, h, d, x0, z0, x1;
};
FormationFraming formationFraming(double aspect);

struct FormationTrails {
  static constexpr int kJets = 8;
  static constexpr int kSamples = 24;
  static constexpr double kSpacing = 14;

  std::array<std::array<float, kSamples>, kJets> samples{};
  double lastSampleDistance = 0;
  bool primed = false;

  // Each jet's new height, `figureHeight` − 34 + its band height + how far above its station it flies (plus its
  // manoeuvre's rise), taken every 14 metres of `distance`.
  void step(const FormationBands& bands, double distance, double figureHeight, const FormationJets& jets);
};

struct FormationLean {
  static constexpr int kJets = 8;

  std::array<float, kJets> leanAngle{};
  std::array<float, kJets> lastPitch{};
  bool primed = false;

  // One frame with each jet's whole pitch (its path's and its own) and roll (its own and the figure's).
  void step(const std::array<float, kJets>& pitch, const std::array<float, kJets>& roll, double dt);
};

}  // namespace lum
