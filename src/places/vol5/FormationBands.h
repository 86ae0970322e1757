#pragma once
// The formation's eight jets as the bands move them, and the formation's approach to its station. Jet j follows
// band group j (group 0 the lowest bands): its level against the group's own decaying peak, a glow that follows
// the level quickly up and slowly down, and a height of up to 30 metres over its station on a spring. The
// approach brings the formation in from 420 metres behind its station while music plays, holds it there, flies
// it off ahead after three seconds of silence, and brings it back when the music returns.
#include <array>
#include <span>

namespace lum {

struct FormationBands {
  static constexpr int kJets = 8;

  std::array<float, kJets> level{};
  std::array<double, kJets> peak{};
  std::array<double, kJets> height{};
  std::array<double, kJets> heightSpeed{};
  std::array<float, kJets> glow{};

  // The mean of group j of the bands: the finite values above 0 averaged, the others counting 0.
  static double groupMean(std::span<const float> bands, int j);

  void step(std::span<const float> bands, double dt);
  // Music is present while any group's level is above 0.
  bool music() const;
};

struct FormationApproach {
  static constexpr double kBehind = -420;
  static constexpr double kGone = 2600;

  double position = kBehind;
  double speed = 0;
  double quiet = 3;
  float presence = 0;
  bool flying = false;

  void step(bool music, double dt);
  // The formation is on its station and drawn fully present.
  bool settled() const { return flying && presence >= 1; }
};

// The substeps a record integrates a frame's step in: n of h seconds, n = max(1, ceil(step x 120)).
struct FormationSubsteps {
  int count;
  double each;
};
FormationSubsteps formationSubsteps(double step);

}  // namespace lum
