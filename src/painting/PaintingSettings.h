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
  bool swingFixed = false;  // LUM_SWING_DEGREES: the eye's turn, whatever the music
  double swingDegrees = 0;
  std::int32_t camera = 0;  // LUM_PAINTING_CAMERA: the camera shown, from 1; 0 lets the music choose
  bool noGather = false;    // LUM_PAINTING_NO_GATHER: no moving thing is gathered, and none is shown moving
  std::int32_t swingOnly = 0;  // LUM_SWING_ONLY: which part of the swung picture the swing kernel shows alone
};

// Each reader takes the variable's text (null when unset).
std::int32_t steerTile(const char* setting);        // a whole number of at least 2, else 16
std::int32_t grainMapMode(const char* setting);     // a whole number clamped to 0..4; else 0
std::int64_t tracedFramesLimit(const char* setting);  // negative counts as 0; unset or not a number: -1
float sailTurn(const char* setting);                // its fractional part; unset or not finite: -1
double swingDegrees(const char* setting);           // a number; 0 when it is not a finite one
std::int32_t cameraSetting(const char* setting);    // from 1; set to 0, below or not a number: 1; unset: 0
// By its first letter: "a" 1, "b" 2, "k" 4, any other text 3; unset 0.
std::int32_t swingOnlyMode(const char* setting);

PaintingSettings readPaintingSettings();

}  // namespace lum
