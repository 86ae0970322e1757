/*
 * Fills the rows the show pass reads about light on the figures. lightFigures first writes
 * defaults: the sky light, five fixed lamps and full visibility for every figure. It stops there
 * unless a plate with three or more lamp groups is given. Otherwise it takes the light from below
 * from the plate's probes, swaps each fixed lamp for the plate's point lamp found near it, and
 * calls shadeFigures, which asks the plate how much sky and lamp light reaches each figure;
 * shadeFigures reads lamp positions from rows 22 to 26, so these must be written first.
 */
#include "places/vol8/SkatingFigureLight.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/PondLearner.h"
#include "places/vol8/PondSkaters.h"
#include "rays/BakedPlate.h"

namespace lum {

namespace {

// Colour and place of the five lamps used without a plate; their colour rows carry -1 in the
// fourth slot.
struct FixedLamp {
  float colour[3];
  float position[3];
};
constexpr FixedLamp kFixedLamps[5] = {{{14.0f, 9.52f, 5.32f}, {-20.6f, 3.45f, 63.5f}},
                                      {{6.0f, 3.72f, 1.92f}, {19, 3.15f, 83.5f}},
                                      {{6.0f, 3.72f, 1.92f}, {6.5f, 3.15f, 84.6f}},
                                      {{6.0f, 3.72f, 1.92f}, {-7, 3.15f, 84.2f}},
                                      {{6.0f, 3.72f, 1.92f}, {-21.5f, 3.15f, 82.6f}}};
constexpr float kLampPlaces[5][3] = {
    {-20.6f, 3.229f, 63.5f}, {19, 2.981f, 83.5f}, {6.5f, 2.981f, 84.6f}, {-7, 2.981f, 84.2f}, {-21.5f, 2.981f, 82.6f}};

// Writes a light's 27 floats into seven rows starting at `first`, with the 28th slot zero: first 3
// fills rows 3 to 9, first 10 fills rows 10 to 16.
void copyLight(SkatingShowRows& rows, int first, const PondLight& light) {
  for (int i = 0; i < 28; ++i) rows[first + i / 4][i % 4] = i < 27 ? light[i] : 0.0f;
}

// The first kind-1 plate lamp whose second component exceeds 0.9, or -1; litByLamp is asked about
// this one for the sky.
int skyLamp(const BakedPlate& plate) {
  for (std::size_t i = 0; i < plate.plateLamps.size(); ++i) {
    if (plate.plateLamps[i].lampKind == 1 && plate.plateLamps[i].pointOrWay[1] > 0.9f) return int(i);
  }
  return -1;
}

void shadeFigures(const BakedPlate& plate, const int found[5], const PondSkaters& skaters, SkatingShowRows& rows,
                  const PondLearner* learner) {
  const int sky = skyLamp(plate);
  float skySum = 0;
  const int figures = learner != nullptr ? 6 : 5;
  for (int i = 0; i < figures; ++i) {
    std::array<float, 4> p{};
    if (i < 5) {
      const Skater& skater = skaters.skaterList[i];
      // Each figure is probed at one point: a skater at 1.2 times its size, the learner at a fixed
      // 0.7.
      p = {skater.x, 1.2f * skater.size, skater.z, 1};
    } else {
      p = {learner->x, 0.7f, learner->z, 1};
    }
    const float a = sky >= 0 ? plate.litByLamp(sky, p, {0, 1, 0, 0}) : 1.0f;
    float seen[5];
    for (int j = 0; j < 5; ++j) {
      seen[j] = 1;
      // A lamp not found on the plate keeps seen at 1, so it casts no shadow.
      if (found[j] < 0) continue;
      // Points from the figure to the lamp position in rows 22 to 26; the 1e-6 floor stops a
      // division by zero when the two coincide.
      const float dx = rows[22 + j][0] - p[0], dy = rows[22 + j][1] - p[1], dz = rows[22 + j][2] - p[2];
      const float d = std::max(1e-6f, std::sqrt(dx * dx + dy * dy + dz * dz));
      seen[j] = plate.litByLamp(found[j], p, {dx / d, dy / d, dz / d, 0});
    }
    // The sky share never drops below 0.35: a = 0 gives 0.35, a = 1 gives 1. Without a learner,
    // rows 32 and 38 keep their defaults.
    rows[27 + i] = {0.35f + 0.65f * a, seen[0], 0, 0};
    rows[33 + i] = {seen[1], seen[2], seen[3], seen[4]};
    if (i < 5) skySum += a;
  }
  // The mean sky share of the five skaters; the learner's is left out.
  rows[2][3] = skySum / 5;
}

}  // namespace

int plateLampNear(const BakedPlate& plate, float x, float y, float z) {
  int best = -1;
  // Only kind-0 lamps strictly nearer than 0.75 can win, and on a tie the earlier lamp stays.
  float bestDistance = 0.75f;
  for (std::size_t i = 0; i < plate.plateLamps.size(); ++i) {
    const BakedPlate::Lamp& lamp = plate.plateLamps[i];
    if (lamp.lampKind != 0) continue;
    const float dx = lamp.pointOrWay[0] - x, dy = lamp.pointOrWay[1] - y, dz = lamp.pointOrWay[2] - z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = int(i);
    }
  }
  return best;
}

PondLight plateProbeLight(const BakedPlate& plate, float x, float y, float z) {
  PondLight light{};
  const RaysPlateProbeGrid& grid = plate.probeGrid;
  const int n[3] = {grid.countX, grid.countY, grid.countZ};
  const long long points = (long long)n[0] * n[1] * n[2];
  if (points < 1 || (long long)plate.probeTerms.size() < points * plate.lampGroups * 27) return light;
  const float at[3] = {x, y, z};
  int lower[3];
  float part[3];
  for (int a = 0; a < 3; ++a) {
    const float span = grid.high[a] - grid.low[a];
    // With 5 points from 0 to 40, x = 25 gives c = 2.5, lower 2, part 0.5. At the high edge c = 4,
    // lower is held to 3 and part is 1, so the upper corner takes all the weight.
    const float c = span <= 0 ? 0.0f : std::clamp((at[a] - grid.low[a]) / span, 0.0f, 1.0f) * float(n[a] - 1);
    lower[a] = std::max(0, std::min(n[a] - 2, int(std::floor(c))));
    part[a] = c - float(lower[a]);
  }
  const int groups = std::min(3, plate.lampGroups);
  // Trilinear blend: bit a of `corner` picks the upper point on axis a, and the index runs x
  // fastest, then y, then z.
  for (int corner = 0; corner < 8; ++corner) {
    float weight = 1;
    long long index = 0, stride = 1;
    for (int a = 0; a < 3; ++a) {
      const int up = (corner >> a) & 1;
      weight *= up ? part[a] : 1 - part[a];
      index += std::min(n[a] - 1, lower[a] + up) * stride;
      stride *= n[a];
    }
    if (weight == 0) continue;
    for (int g = 0; g < groups; ++g) {
      // Terms are stored group by group, 27 floats a point; up to three groups are added, each
      // with weight 1.
      const float* terms = plate.probeTerms.data() + (g * points + index) * 27;
      for (int t = 0; t < 27; ++t) light[t] += weight * terms[t];
    }
  }
  return light;
}

void lightFigures(const BakedPlate* plate, const PondLight& sky, const PondLight& ice, const PondSkaters& skaters,
                  SkatingShowRows& rows, const PondLearner* learner) {
  copyLight(rows, 3, sky);
  for (int j = 0; j < 5; ++j) {
    rows[17 + j] = {kFixedLamps[j].colour[0], kFixedLamps[j].colour[1], kFixedLamps[j].colour[2], -1};
    rows[22 + j] = {kFixedLamps[j].position[0], kFixedLamps[j].position[1], kFixedLamps[j].position[2], 0};
  }
  rows[2] = {0, 0, -1, 1};
  for (int i = 27; i <= 32; ++i) rows[i] = {1, 1, 0, 0};
  for (int i = 33; i <= 38; ++i) rows[i] = {1, 1, 1, 1};
  // A plate with two or fewer lamp groups is not used for the figures, and the light from below
  // falls back to `ice`.
  if (plate == nullptr || plate->lampGroups <= 2) {
    copyLight(rows, 10, ice);
    return;
  }
  copyLight(rows, 10, plateProbeLight(*plate, 0, 0.9f, 40));
  const int lamps = int(plate->plateLamps.size());
  int found[5];
  bool any = false;
  for (int j = 0; j < 5; ++j) {
    found[j] = plateLampNear(*plate, kLampPlaces[j][0], kLampPlaces[j][1], kLampPlaces[j][2]);
    if (found[j] < 0) continue;
    any = true;
    const int k = found[j];
    float colour[3] = {0, 0, 0};
    for (int g = 0; g < 3; ++g) {
      for (int c = 0; c < 3; ++c) {
        // Lamp light is laid out by group, then lamp, then channel; an index past the end adds
        // nothing.
        const std::size_t at = (std::size_t(g) * lamps + k) * 3 + c;
        if (at < plate->lampLight.size()) colour[c] += plate->lampLight[at];
      }
    }
    const BakedPlate::Lamp& lamp = plate->plateLamps[k];
    rows[17 + j] = {colour[0], colour[1], colour[2], float(k)};
    rows[22 + j] = {lamp.pointOrWay[0], lamp.pointOrWay[1], lamp.pointOrWay[2], 0};
  }
  // The fourth slot still holds the default 1 here; shadeFigures then overwrites it with the
  // skaters' mean sky share.
  rows[2] = {any ? 1.0f : 0.0f, float(lamps), float(found[0]), rows[2][3]};
  // Runs even when no lamp was found; then only the sky shares differ from 1.
  shadeFigures(*plate, found, skaters, rows, learner);
}

}  // namespace lum
