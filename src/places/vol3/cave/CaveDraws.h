#pragma once
// The cave's random draws and its shared curves. Every draw hashes a counter with a salt of its own, so that
// what the cave does on a beat depends only on its seeds and counters, never on how many frames came before.
#include <array>
#include <cstdint>

namespace lum {

// A uniform number in [0, 1): the counter times the golden ratio plus the salt, through xxHash32's avalanche.
double caveHash01(std::uint32_t counter, std::uint32_t salt);

// x²(3 − 2x) with x clamped to [0, 1].
double caveSmoothstep(double x);

// Three sines of unrelated periods: a slow, never-repeating sway between about −1 and 1.
double caveWobble(double u);

// The fire's four surge settings (how far the surge raises its brightness, the light, the glow, and widens its
// bed) from "a,b,c,d": the numbers given replace the defaults in order, the rest stay.
std::array<double, 4> caveSurgeSettings(const char* text);

// The salts of the cave's draws, one for each kind.
enum CaveSalt : std::uint32_t {
  kSaltWideX = 0x1101, kSaltWideAngle, kSaltWideScale, kSaltWideMirror, kSaltWideColour,
  kSaltHandCount = 0x1201, kSaltHandKind, kSaltHandColour, kSaltHandMirror, kSaltHandSide, kSaltHandY,
  kSaltHandX, kSaltHandScale, kSaltHandAngle,
  kSaltStepAlong = 0x1301, kSaltStepAcross, kSaltStepAngle,
  kSaltWalkerStart = 0x1401,
  kSaltDice = 0x1501, kSaltDicePick, kSaltDiceNarrow, kSaltOverrideNarrow,
  kSaltGait = 0x1601,
};

}  // namespace lum
