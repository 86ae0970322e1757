#pragma once
// Which part of the sound has just arrived: the band levels are split into eight equal groups, each followed by
// a slow level, and an onset names the group that rose most against its own recent level. A kick, or a rise of
// the bass (the lowest quarter of the bands) caught on its own, answers for the bass, at most once per 0.12 s.
// A plain value stepped once a frame by the place that owns it; it allocates nothing and locks nothing.
#include <cstdint>
#include <span>

namespace lum {

class BandRiseFollower {
 public:
  static constexpr std::int32_t kNone = -1;
  static constexpr std::int32_t kBass = 1;

  // The answer for this frame: -1 none, 1 the bass, 2 to 7 the group of that number (group 0 answers as the
  // bass). A time step that is not a finite number above 0 answers -1 and changes nothing.
  std::int32_t step(std::span<const float> bands, bool onset, bool kick, double dt);

  // What the last step found, for diagnostic lines.
  bool rose() const { return rose_; }
  std::int32_t best() const { return best_; }
  double bassFast() const { return bassFast_; }
  double bassSlow() const { return bassSlow_; }

 private:
  void stepGroups(std::span<const float> bands, double slow);
  void stepBass(std::span<const float> bands, double slow, double fast);

  double levels_[8] = {};
  double bassFast_ = 0;
  double bassSlow_ = 0;
  double trough_ = 0;
  double peak_ = 0;
  bool bassUp_ = false;
  double sinceKick_ = 60;
  double sinceBass_ = 60;
  bool rose_ = false;
  std::int32_t best_ = -1;
};

}  // namespace lum
