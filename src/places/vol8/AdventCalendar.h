#pragma once
// The advent calendar's state and its row's functions: twenty-four doors opening one a bar of the music, held
// open seven bars more and closed on the eighth, and the lit scenes behind them following the bands and the beat.
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

struct AdventMark {
  float start = -1, entry = -1, run = 0, total = 0;
};

struct AdventState {
  float doorsShown = 0;
  std::int32_t doorsTarget = 0;
  double lastBar = 0;
  bool barSeen = false;
  std::int32_t barsAllOpen = 0;
  float loudness = 0;
  bool music = false;
  std::int32_t doorsOpened = 0, timesAllClosed = 0;
  float phase = 0;
  float presence = 0;
  float swellA = 0, swellB = 0;
  float glow = 0.8f, presenceTwo = 0;
  float sway = 0, turnPhase = 0;
  float lowFollow = 0, midFollow = 0, highFollow = 0;
  float lowPeak = 0.0001f, midPeak = 0.0001f, highPeak = 0.0001f;
  float beatNod = 0, punch = 0;
  AdventMark markA{482, -1, 30, 0}, markB;
  bool marking = false;
  float lowSmooth = 0;
  float scaleLow = 1, scaleMid = 1, scaleHigh = 1;
  float driftPhase = 0, driftLevel = 0, midSway = 0, twinklePhase = 0, twinkleLevel = 0;
  bool closing = false;
  std::int32_t variant = 1;
  bool liveHeard = false;
};

// What the calendar's hearing publishes for its row's function; `ran` is set by the function.
struct AdventHeard {
  AdventState* state = nullptr;
  double dt = 0, beats = 0;
  float loudness = 0;
  bool section = false;
  std::int32_t variant = 1;
  mutable bool ran = false;
};

// The calendar's record while its hearing runs, else none.
extern thread_local const AdventHeard* adventHeard;

// One step of the calendar from the three band thirds' levels; nothing for a step that is negative or not finite.
void stepAdvent(AdventState& s, const AdventHeard& heard, float dt, float low, float mid, float high);
// Its row's function: steps the calendar and writes its 22 values.
void adventLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
ScreenBox adventPaintedBox(const Framing& framing, float aspect, float pad);
float adventPaintedAspect(const Framing& framing);

}  // namespace lum
