#pragma once
// The snow globe on the windowsill: its water set turning by the beats and shaken when the music returns, its
// flakes sinking as the water slows and lifted while it turns, and the snow falling outside the window.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {

struct Framing;

struct SnowGlobe {
  float waterAngle = 0, waterSpeed = 0, swirlPhase = 0;
  std::int32_t shakeNumber = 1;
  float sunk = 60, previousSunk = 60, settleProgress = 1;
  float outsideClock = 0, outsideLevel = 0, outsideFall = 0.15f;
  HeldSpans outsideSpans{54.9f, 0, 0, 0};
  float lift = 0, beatSwell = 0, beatAngle = 0;
  float loudnessPeak = 0.0001f, silence = 2;
  double lastBeat = -1;
  bool music = false;
  std::int32_t beatsTurned = 0, shakes = 0, sectionWhirls = 0;
  std::int32_t variant = 1;
  bool liveHeard = false;
};

struct SnowGlobeHeard {
  SnowGlobe* globe = nullptr;
  double dt = 0, beats = 0, rate = 0;
  float loudness = 0;
  bool section = false, sectionOne = false;
  std::int32_t variant = 1;
  mutable bool ran = false;
};

// The globe's record while its hearing runs, else none.
extern thread_local const SnowGlobeHeard* snowGlobeHeard;

// One step of the globe; nothing unless the heard step is a positive finite number.
void stepSnowGlobe(SnowGlobe& g, const SnowGlobeHeard& heard);
// Flakes settled: the water still, the flakes down a full minute and the settling done.
bool snowGlobeSettled(const SnowGlobe& g);
void snowglobeLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
ScreenBox snowglobeBox(const Framing& framing, float aspect, float pad);

}  // namespace lum
