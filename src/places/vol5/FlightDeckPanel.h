#pragma once
// The flight deck's panel: twelve band meters and the gauges they move (airspeed, bank, pitch, rate of climb,
// the compass card), the flight clock that runs at half a second a beat, the streak that crosses the sky once
// in every eleven seconds of it, the thing that passes for 40 seconds of every period, and the 176-byte block
// the deck's meets and show passes read.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct FlightDeckGauges {
  static constexpr int kMeters = 12;
  std::array<float, kMeters> meters{};
  std::array<double, kMeters> peaks{};
  std::array<float, 4> quarters{};
  float airspeed = 0;
  float bank = 0;
  float pitch = 0;
  float climb = 0;
  float card = 0;
  double slowLevel = 0;
  double slowTilt = 0;
  bool music = false;

  // Each frame that is not paused; nothing for a step that is not a positive finite number.
  void update(const float* bands, std::size_t count, double step);
  float meanMeter() const;
};

struct FlightDeckFlight {
  double clock = 0;
  double offset = 0;  // a random start added for the passes
  double lastBeat = 0;
  bool beatHeard = false;
  double passPeriod = 300;
  std::int32_t passKind = -1;  // fixed 0..5, or chosen by period

  // Each frame with a positive step, after the gauges: half a second a beat with music; in silence only a
  // streak under way runs to its end.
  void move(double beats, double step, bool music);
};

struct FlightDeckStreak {
  float headX = 0, headY = 0, tailX = 0, tailY = 0, envelope = 0;
};

struct FlightDeckPass {
  double position = -1;  // 0..1 while a pass runs, -1 otherwise
  std::int32_t kind = 0;
  float side = 1, offset = 0, firstSize = 30, secondSize = 12;
};

// A unit random number from a whole number.
double flightDeckUnit(std::uint32_t n);
FlightDeckStreak flightDeckStreak(double flightClock);
FlightDeckPass flightDeckPass(double seconds, double period, std::int32_t fixedKind);

using FlightDeckBlock = std::array<float, 44>;
FlightDeckBlock flightDeckBlock(float aspect, double beats, const FlightDeckGauges& gauges,
                                const FlightDeckFlight& flight);

}  // namespace lum
