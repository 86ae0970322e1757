#pragma once
// What the show pass is told about the light on the moving figures: the dusk sky, a second light from below,
// five lamps, and for each figure how much of the sky and of each lamp reaches it. With a baked plate of three
// or more lamp groups the second light, the lamps and the shadows come from the plate.
#include <array>

#include "places/vol8/PondSky.h"

namespace lum {

struct BakedPlate;
struct PondLearner;
struct PondSkaters;

// The show and dark passes' 624 bytes: 39 rows of four floats.
using SkatingShowRows = std::array<std::array<float, 4>, 39>;

// Refills rows 2 to 38; the plate only when one was read, the learner only when it is given.
void lightFigures(const BakedPlate* plate, const PondLight& sky, const PondLight& ice, const PondSkaters& skaters,
                  SkatingShowRows& rows, const PondLearner* learner);

// The plate's baked light at a point, groups 0 to 2 each weighing 1; zeros when the plate's probes are short.
PondLight plateProbeLight(const BakedPlate& plate, float x, float y, float z);

// The plate's point lamp nearest a place, counted only within 0.75 m; -1 for none.
int plateLampNear(const BakedPlate& plate, float x, float y, float z);

}  // namespace lum
