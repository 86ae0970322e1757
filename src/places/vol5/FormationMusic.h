#pragma once
// What the formation reads from the music besides its bands: the melody lean (a melody above its recent mean
// leans the formation up, one below it down), the music's moves (the hearing's section changes, or the sound
// growing louder or quieter against its slow mean), and the slow change of the formation's shape that some
// moves ask for.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct FormationMusic {
  double melodyMean = 0, melodyVariance = 0;
  bool melodyPrimed = false;
  double lean = 0, leanSpeed = 0;
  bool melodyWasOff = true;
  double loudFast = 0, loudSlow = 0;
  double loudMoveBeat = -1e9;
  double sinceLoudMove = 1e9;
  std::int32_t loudState = 0;
  std::int32_t shapeFrom = 0, shapeTo = 0;
  double shapeFade = 1;

  // The lean toward the melody: the tracker's note when its flag is on, otherwise the bands' balance.
  void stepLean(bool melodyFlag, float note, bool voiced, std::span<const float, 8> levels, bool flying, double dt);

  // This frame's move: the section-change code when there is one, else a loudness move (1 louder, 2 quieter).
  std::int32_t move(std::int32_t section, std::span<const float> wave, double beats, double dt);

  // A change of shape begins on a shape cue heard while settled and not leaving; each takes six seconds.
  void stepShape(bool settled, bool wasLeaving, bool shapeCue, double dt);

  // How much further ahead than the echelon jet j flies in the shape being taken, blended from the one left.
  double shapeLead(int jet) const;

 private:
  std::int32_t loudnessMove(std::span<const float> wave, double beats, double step);
};

}  // namespace lum
