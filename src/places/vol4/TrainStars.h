#pragma once
// The Express's shooting stars: onsets that stand well above the slow level of the highs throw a shower of one to
// three stars, staggered by a quarter beat. Each shower draws its numbers from a counter, so a fixed launch
// repeats its showers exactly.
#include <array>
#include <cstdint>

namespace lum {

struct TrainStar {
  double age = 1e9;  // seconds since it started; negative while it waits its turn
  std::array<float, 2> start{0.0f, 0.0f};
  std::array<float, 2> direction{1.0f, 0.0f};
  float brightness = 0.5f;
};

struct TrainStars {
  double meanHighs = 0;
  double heardFor = 0;  // seconds of unbroken sound
  double lastShowerBeat = 0;
  bool hasShower = false;
  std::uint32_t counter = 0;
  std::array<TrainStar, 3> star{};

  // The stars of the place opened with `launch`.
  static TrainStars seeded(std::uint32_t launch);

  // One frame: ages the stars and may throw a shower. Answers the number of stars thrown; a time step that is
  // not a positive finite number changes nothing.
  int update(double highs, bool onset, double beat, double rate, bool sound, double dt);

 private:
  bool barred(double beat) const;
  void throwShower(int count, double ratio, double beat, double rate);
};

}  // namespace lum
