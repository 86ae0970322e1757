#pragma once
// The pot being thrown on the Potter's Wheel: the band levels and the beat rate over a song set its proportions,
// kicks raise up to three rings in its wall, the melody paints a glaze of sixteen bands up its height and a break
// in the music makes it slump. The pot is described in metres by a record of sixteen values, which the show pass
// draws and the copy for printing turns into a mesh. Runs in the place's hearing; allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

// Height, belly, lip, wall, the three rings' heights, the slump's height, the three rings' depths, the slump,
// shoulder and base, then two unused values.
using PotRecord = std::array<float, 16>;

inline constexpr int kGlazeBands = 16;
inline constexpr int kPotRings = 3;

struct WheelClay {
  float low = 0, high = 0, loud = 0, mid = 0;
  float tempo = 0.5f;
  double songLow = 0, songMid = 0, songHigh = 0, songLoud = 0;
  double songSeconds = 0;
  double songBeats = 0;
  double peakLow = 0, peakHigh = 0, peakMid = 0, peakLoud = 0;
  std::array<float, kPotRings> ringLevel{};
  std::array<float, kPotRings> ringHeight{};
  std::array<float, kPotRings> ringTarget{};
  std::int32_t ringIndex = -1;
  std::int32_t ringSteps = 0;
  double secondsSinceKick = 1e9;
  std::int32_t kicks = 0;
  float collapse = 0;
  bool inBreak = false;
  std::int32_t collapses = 0;
  std::array<float, kGlazeBands> coverage{};
  std::array<std::array<float, 3>, kGlazeBands> ringColour{};
  float brush = 0.5f;
  bool painting = false;
  std::int32_t glazeIndex = 0;
  bool hasRange = false;
  float noteLow = 0, noteHigh = 0;
  double silence = 0;
  std::int32_t phrases = 0;

  // Once a frame that is not paused: `bands` levels, the kick flag, the step, the section code (2 a break) and
  // the beats a second.
  void song(const float* bands, std::size_t count, bool kick, double step, std::int32_t section, double beatRate);
  // Once a frame that is not paused: the melody's voiced note, or none.
  void glaze(bool voiced, float note, double step);
  // The live pot; for the copy for printing the slump's two values are left out.
  PotRecord record(bool forExport) const;
  // The glaze's sixteen bands, each packed into one exact float.
  std::array<float, kGlazeBands> packedGlaze() const;
  // A fresh lump after a pot is taken off the wheel: slumped, unglazed, its song forgotten; the peaks and the
  // counts of kicks and collapses stay.
  void startAfresh();

 private:
  void followLevels(double h, const std::array<double, 4>& targets, double beatRate);
  void settleOnSong(double h);
  void slump(double h, std::int32_t section);
  void raiseRings(double h, bool kick);
};

// The levels and the tempo a whole song leaves the pot with: low, mid, high, loud and tempo.
std::array<double, 5> wheelSongTargets(const WheelClay& clay);

// The outer radius of a pot at height `y` metres: base, belly, shoulder and lip bulges less the rings' grooves,
// never thinner than its wall allows.
double potRadius(const PotRecord& pot, double y);

// One glaze band as one float: red, green and blue in 31 steps and the cover in 255; the cover read back.
float packGlaze(float red, float green, float blue, float cover);
int glazeCover(float packed);

}  // namespace lum
