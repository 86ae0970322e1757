#pragma once
// The pigeon's flight through the station hall: a closed-form path that weaves along the hall between a near
// and a far turning point and rises over a few obstacles, and the clocks that move it, its wings beating with
// the music's beat and resting between beats, its place on the path advanced by arc length.
#include <array>

namespace lum {

struct DepartureTally;

using PathPoint = std::array<double, 3>;

// The path at parameter s, in the hall's metres (y up, the hall along z from 0 to 60).
PathPoint pigeonPathPoint(double s);

struct DepartureBird {
  bool hasBeat = false;
  double lastBeats = 0;
  double flap = 0;        // the wing-beat clock: two strokes a unit
  double flapRate = 2.0;  // wing beats a second when no beat drives them
  double flight = 0;      // the parameter along the path

  // One frame of `seconds`; nothing happens unless it is a positive finite number.
  void step(const DepartureTally& tally, double seconds);

 private:
  double advance(const DepartureTally& tally, double seconds);
  void fly(double advance);
};

}  // namespace lum
