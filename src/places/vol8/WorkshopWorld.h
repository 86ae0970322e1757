#pragma once
// Santa's workshop's live things: tools that work the music by themselves (a lathe, a saw, a needle and a
// grindstone following the bands and the loudness), beat-timed strokes, the northern lights at the windows while
// music plays, the melody's place and the days to Christmas.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

struct WorkshopWorld {
  float strokeA = 0, strokeB = 0;
  float latheAngle = 0, sawAngle = 0, needleAngle = 0;
  float melodyPlace = 0.5f, withoutMelody = 1.0f;
  float strokeC = 0, strike = 0;
  float needleTurn = 0, grindstoneAngle = 0;
  float lightsClock = 0, northernLights = 0;
  float barSwell = 0;
  float lathe = 0, saw = 0, needle = 0, grindstone = 0;
  float lowPeak = 0.0001f, midPeak = 0.0001f, highPeak = 0.0001f, loudPeak = 0.0001f;
  float envelope = 0;
  bool music = false;

  void step(float dt, double beats, double rate, float loudness, float low, float mid, float high, bool melody,
            float note);
  void writeValues(std::int32_t days, std::uint32_t variant, float* values, std::uint32_t count) const;
};

struct WorkshopHeard {
  WorkshopWorld* world = nullptr;
  double dt = 0, beats = 0, rate = 0;
  float loudness = 0;
  bool melody = false;
  float note = 0;
  std::int32_t days = 0;
  std::uint32_t variant = 1;
  mutable bool ran = false;
};

// The workshop's record while its hearing runs, else none.
extern thread_local const WorkshopHeard* workshopHeard;

void workshopLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);

}  // namespace lum
