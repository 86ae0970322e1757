#pragma once
// Everything that moves in the papyrus marsh, stepped once a frame from the hearing: a wind that follows the
// loudness and gusts on new sounds, travelling right to left through twenty stalks as delays feeding damped
// springs; a pace from loudness, new sounds and tempo that sets how much three kingfishers fly their seeded paths;
// a flock of seven flushed when the music grows suddenly louder; and the drift of the water's ripples.
// Places are canvas units (1200 by 750, y down). Nothing here draws.
#include <array>
#include <cstdint>

namespace lum {

struct PapyrusSpring {
  double position = 0, velocity = 0;
};

// One point of a kingfisher's flight and how fast to fly through it.
struct FlightPoint {
  double x = 0, y = 0, speed = 1;
};

struct PapyrusKingfisher {
  double wingPhase = 0, wingAmplitude = 0, wingRate = 0;
  std::array<FlightPoint, 4> controls{};
  double u = 0;
  std::uint64_t pathCounter = 0;
  double heading = 0;
  std::array<double, 2> position{}, velocity{};  // from the bird's home
  double facing = 1, facing2 = 1;
};

struct PapyrusFlyer {
  std::array<double, 2> position{}, velocity{};
  double wingPhase = 0;
  std::uint8_t active = 0;
};

struct KingfisherRow {
  double homeX, homeY, size, speed;
  double xMin, xMax, yMin, yMax;  // from home
  double reach, span, hopChance, flapBase, flapGain;
};
extern const std::array<KingfisherRow, 3> kKingfisherRows;

struct PapyrusMarsh {
  double wind = 0, low = 0, high = 0, gust = 0, gustSlow = 0;
  double travel = 0, drift = 0, newSounds = 0;
  double pace1 = 0, pace2 = 0, pace = 0, force = 0;
  std::array<double, 14> delays{};
  std::array<double, 5> leftDelays{};
  std::array<PapyrusSpring, 15> stalks{};
  std::array<PapyrusSpring, 5> leftStalks{};
  std::array<PapyrusKingfisher, 3> kingfishers{};
  std::array<PapyrusFlyer, 7> flyers{};
  std::uint64_t launches = 0;
};

// The marsh as it is made, before its seeded values: the kingfishers' wing phases 0.15, 2.35 and 4.7.
PapyrusMarsh freshMarsh();

// One frame: `level`, `low` and `high` 0 to 1, `onset` a new sound, `tempo` in beats a minute, `rise` the music
// just grown markedly louder. A time step that is not a positive finite number does nothing.
void stepMarsh(PapyrusMarsh& marsh, double level, double low, double high, double dt, bool onset, double tempo,
               bool rise);

// The next point of kingfisher `index`'s flight, from its last control point and heading.
FlightPoint nextFlightPoint(const PapyrusKingfisher& bird, std::uint32_t index, double low, double high);

}  // namespace lum
