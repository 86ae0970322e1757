#pragma once
// How the marble wall listens: the bands split into lows, mids and highs, one group for each of three marbles,
// each group's level read between its own quiet floor and decaying peak, and the rise over its recent level
// that lets a marble go. Also a gate saying whether music plays, an eased loudness, and the flags and timers
// that the releases and the trap read: a kick while playing, a fresh start, a hold set by some sections and a
// wish to switch the trap.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct MarbleWallEar {
  using Groups = std::array<double, 3>;

  Groups level{};
  Groups peak{};
  Groups floor{};
  Groups norm{};
  Groups normEased{};
  Groups rise{};
  Groups envelope{};
  double meanLevel = 0;
  double meanPeak = 0;
  double loudness = 0;
  double sectionFlash = 0;
  double playLevel = 0;
  bool playing = false;
  bool kicked = false;
  bool fresh = false;
  bool sectionHeld = false;
  bool switchWanted = false;
  double playTime = 0;
  double sinceRelease = 0;
  double silence = 1;

  // One frame of `dt` seconds (0 when the hearing's was not finite and positive).
  void listen(const float* bands, std::size_t count, bool onset, bool kick, std::int32_t section, double dt);

 private:
  void hearGroup(int g, double mean, double h);
};

}  // namespace lum
