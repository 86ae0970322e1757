#pragma once
// When a traced place's picture rests, and how far its bake has come on the way there. The effort curve counts
// the first minute of building whole and later seconds less and less (a half, a quarter, an eighth), as the
// pace traces less of each frame then; the settle threshold is its inverse, so that 75 of effort is 120 s.
#include <string>

#include "effect/Effect.h"

namespace lum {

struct RaysBake;

// The effort of `seconds` of building; seconds that are not finite or below 0 count as 0.
double settleEffort(double seconds);

// The seconds of building a settle factor asks for: `factor` × 75 of effort through the curve's inverse, 120 for
// a factor past 1 or not a number.
double settleThreshold(double factor);

// Seconds a place's bake traces before its picture rests: its row of the settle table, or `fallback` for a name
// outside it (or none), stretched through the effort curve's inverse; 120 when the factor is not a number.
double placeSettleThreshold(const char* name, double fallback);

// The seconds a bake must build before it rests: its settle seconds when it settles (120 when those are not
// above 0), else 60.
double bakeRestSeconds(const RaysBake& bake);
// The bake built for its rest seconds and no sweep is half done.
bool bakeRests(const RaysBake& bake);
// 1 once the bake rests; otherwise its seconds of building over 90, within 0..1; 0 when those are not finite.
float bakeReadiness(const RaysBake& bake);
// The shell's record of the bake's progress: nothing to report once it rests; otherwise whether a traced picture
// shows, the whole seconds left and a percentage along the effort curve, below 100.
BakeProgress bakeProgressOf(const RaysBake& bake);

}  // namespace lum
