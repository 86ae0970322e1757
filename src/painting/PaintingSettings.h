#pragma once
// The settings a painting reads from the environment once at opening for its picture passes and its frames:
// steering, the map the x key starts from, the room's lights, the plate, a limit of traced frames, the live log,
// a fixed turn of its painted thing, and the switches that leave out smoothing or composing.
#include <cstdint>

namespace lum {

struct PaintingSettings {
  bool steer = false;
  std::int32_t steerTile = 16;  // pixels a side of a steering tile
  std::int32_t mapMode = 0;     // 0..4
  bool lightsOn = false;
  bool writesPlate = false;
  bool plateRehearsal = false;
  std::int64_t tracedFrames = -1;  // -1: no limit
  bool liveLog = false;
  // Each counts as set whatever its value: no smoothing, the first composed picture kept on the screen, and the
  // log saying now and then why the picture was composed again.
  bool noSmooth = false, noCompose = false, keyWhy = false;
  float sail = -1;  // 0 to below 1 fixes the painted thing's turn; -1 fixes nothing
};

// Each reader takes the variable's text (null when unset).
std::int32_t steerTile(const char* setting);        // a whole number of at least 2, else 16
std::int32_t grainMapMode(const char* setting);     // a whole number clamped to 0..4; else 0
std::int64_t tracedFramesLimit(const char* setting);  // negative counts as 0; unset or not a number: -1
float sailTurn(const char* setting);                // its fractional part; unset or not finite: -1

PaintingSettings readPaintingSettings();

}  // namespace lum
