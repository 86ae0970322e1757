#pragma once
// What the music moves at the filling station: the five letters of the sign (one for each fifth of the bands),
// the two glasses of the pumps, the overall level and the presence; the pump's figure, which changes every 16
// seconds of the station clock with a roll and a gentle sway; the 300 flies circling the lamp; and the
// 3,696-byte block the station's show pass reads.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct StationGauges {
  static constexpr int kLetters = 5;
  std::array<float, kLetters> letters{};
  std::array<double, kLetters> peaks{};
  std::array<float, kLetters> glows{};
  float leftGlass = 0;
  float rightGlass = 0;
  float overall = 0;
  double overallPeak = 0;
  float presence = 0;
  bool music = false;

  // Each frame with a positive finite step.
  void update(const float* bands, std::size_t count, double step);
};

struct PumpFigure {
  double figure = 0;
  double swing = 0;
  double sway = 0;
};

// The pump's figure at the station clock's seconds (0 for a clock that is negative or not a number).
PumpFigure pumpFigure(double seconds);

struct StationFlies {
  static constexpr int kCount = 300;
  double phase = 0;  // wrapped to 0..8 pi
  float speed = 0;
  double lastBeat = 0;
  bool beatHeard = false;

  // Each frame with a positive step: the phase turns with the beat, faster with the top letter; the speed
  // follows the presence.
  void move(double beats, double step, float topLetter, float presence);
  // Fly k's place around the lamp's axis.
  std::array<float, 3> fly(int k) const;
};

using StationBlock = std::array<float, 24 + 3 * StationFlies::kCount>;
static_assert(sizeof(StationBlock) == 3696);

StationBlock stationBlock(float aspect, bool thirds, const StationGauges& gauges, double clock,
                          const StationFlies& flies);

}  // namespace lum
