#pragma once
// The checks the balloons' sky makes before it lets anything move across another balloon's lane: whether a
// balloon may climb or descend to a height without meeting a neighbour at its height on the way, whether a
// parachutist may jump without falling through a lane that is busy, and how many balloons touch (for the watch).
#include "places/vol4/ValleyBalloons.h"

namespace lum::valley {

// Two balloons this close in height are counted as level with each other.
inline constexpr float kLevelGap = 33.3f;

// Across-the-view drift at a height: 2 units a second at height 100, growing with the fourth root of height.
double driftSpeed(double height);
// The valley's ground under a balloon's place in the view.
float groundUnder(const ValleyBalloon& balloon, const ValleyShape& terrain);
// The height of a change from `from` to `to` a fraction `s` of the way through it (the smootherstep).
double changeHeight(double from, double to, double s);
// Whether balloon `index` may change to `target` over `length` seconds without meeting another balloon.
bool changeIsClear(const ValleyBalloons& sky, int index, float target, double length);
// Whether a parachutist may jump from balloon `index` without falling through a busy lane.
bool jumpIsClear(const ValleyBalloons& sky, int index);
// Pairs of balloons in the sky (the close-pass balloon too, while up) that overlap.
int touchingPairs(const ValleyBalloons& sky);

}  // namespace lum::valley
