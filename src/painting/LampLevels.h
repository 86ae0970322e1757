#pragma once
// How the music weighs a painting's lamp groups each frame: the loudness of the whole music, of a third of its
// bands or of one band division lifts each group's weight between its quiet and loud values at limited rates,
// the groups that share power keep the total light steady, and the painting's moving things take their phases.
#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

struct LampLevels {
  static constexpr std::size_t kGroups = 16;
  // The four kinds of level a group may follow, in this order.
  enum Kind : std::size_t { kOverall, kLow, kMiddle, kHigh, kKinds };

  bool heard = false;
  std::array<float, kKinds> peaks{}, raw{}, smoothed{};
  std::array<float, kGroups> divisionPeaks{}, divisionLevels{}, divisionRaw{}, divisionSmoothed{};
  std::array<float, kGroups> held{}, lamp{};
  std::array<float, kGroups> weights{};
  float stir = 0;   // the moving thing, 0..1
  float stir2 = 0;  // the second moving thing, stirred or turned, 0..1
  float turnThreshold = std::numeric_limits<float>::quiet_NaN();  // what a rise must beat to turn it; unset
  float roundTurn = 0;  // the painted thing, how far round, 0..1
  float paintedPhase = 0;                 // the painted thing's value at its hook's phase source
  std::array<float, 2> paintedPair{};     // and the two at its pair index
  bool lightsOn = false;  // the room's lamps, switched by the l key
  float sail = -1;        // a fixed turn of the painted thing, or -1
  bool started = false;   // the first step sets every weight straight to its target

  // Which of the moving thing, the second moving thing and the painted thing may move this frame.
  using MayMove = std::array<bool, 3>;
  // One frame: nothing changes unless dt is a finite positive number.
  void step(const FramingRow* row, std::span<const float> bands, double dt, const MayMove& mayMove,
            const Framing& framing);
  // The first live-thing row's values this frame (`count` of them its own; no row: none), and whether it is on.
  struct FirstRow {
    std::array<float, 64>* values = nullptr;
    std::uint32_t count = 0;
    bool on = false;
  };
  // The second moving thing's stir and the painted thing's turn where their hooks follow a value of the first
  // row, after the row's functions ran; a value that may not move its thing is held at 0 in the row as well. The
  // painted thing takes its further values with its turn, and 0 for each one the row does not hold.
  void takeRowValues(const FramingRow& row, const FirstRow& first, const MayMove& mayMove);

 private:
  void hearKinds(std::span<const float> bands, double k, double decay);
  void hearDivisions(const FramingRow* row, std::span<const float> bands, double k, double decay);
  void holdLamps(const FramingRow* row, double dt);
  void moveThings(const FramingRow& row, double dt, const MayMove& mayMove);
  float riseOf(std::uint8_t kind) const;
  void turnSecond(std::uint8_t kind, float a0);
  void turnPainted(std::uint8_t kind, double dt);
  std::array<float, kGroups> targets(const FramingRow* row, const MayMove& mayMove, const Framing& framing) const;
  float targetOf(const LampGroupStyle& style, std::size_t group) const;
  void stepWeights(const FramingRow* row, const std::array<float, kGroups>& targets, float rate);
};

// Whether a style follows one of the levels: kinds 1 to 4, or 5 naming one of at most 16 band divisions.
bool validKind(const LampGroupStyle& style);
// The row a painting's lamp levels follow: its framing row (or a plain one) whose plain groups, up to
// `groupCount`, each breathe with a third of the bands, so that a painting whose scene moves nothing yet still
// answers the music through its light.
FramingRow breathingRow(const FramingRow* row, int groupCount);
// Whether its weight follows its held level rather than its smoothed one (and it shares no power).
bool drivenGroup(const LampGroupStyle& style);

}  // namespace lum
