#pragma once
// The plain records the dancer and its hosts hand each other: how the host's view maps the floor, where the
// dancer is put, the frame's clock and sound, the figure's proportions, the pose of one frame, a stroke of the
// figure and one vertex of its portrait.
#include <cstdint>

namespace lum {

// How the host's view maps the floor; the host writes it before every `dance`.
struct ShoetapStage {
  float tanHalfView = 0.3249f;  // tangent of half the vertical view angle
  float aspect = 1.7778f;  // picture width over height
  float margin = 0.02f;  // fraction of the view kept clear at its edges
  bool fixedFloor = false;  // the floor does not follow the view
  float floorBase = 0;  // with fixedFloor, the floor's height at depth z is floorBase + floorSlope × z
  float floorSlope = 0;
  float fixedHalfLength = 0;  // with fixedFloor, half the floor's length
};

// Where a host puts the dancer (`standOn`).
struct ShoetapFloor {
  float z = 30;  // depth of the floor line in view units
  float height = 0;  // the dancer's height in view units; 0 or less keeps the current one
  bool floorOnly = true;
  std::uint64_t seed = 0;
  bool stayAway = false;
  bool dancesAlways = true;
};

struct ShoetapClock {
  double seconds = 0;
  double dt = 0;
};

// What the dancer hears of one frame: the sound stream it belongs to, a loudness of which 2 is the useful top,
// and whether an onset came since the last frame.
struct ShoetapSound {
  std::uint64_t stream = 0;
  float level = 0;
  bool onsetNow = false;
};

// The figure's lengths in units of its height.
struct ShoetapProportions {
  float hipHeight = 0.48f;
  float chestHeight = 0.72f;
  float shoulderHeight = 0.78f;
  float headHeight = 0.9f;
  float hipHalfWidth = 0.055f;
  float shoulderHalfWidth = 0.095f;
  float thigh = 0.25f;
  float shin = 0.25f;
  float upperArm = 0.17f;
  float forearm = 0.17f;
  float headRadius = 0.085f;
  float limbRadius = 0.026f;
  float torsoRadius = 0.055f;
  float mittenLength = 0.062f;
  float mittenHandRadius = 0.031f;
  float mittenTipRadius = 0.021f;
};

struct ShoetapPoint {
  float x = 0;
  float y = 0;
};

// A foot: x along the floor relative to the body, lift above the floor.
struct ShoetapFoot {
  float x = 0;
  float lift = 0;
};

// The figure of one frame, in heights, y up, the floor at 0; index 0 is the left of each pair.
struct ShoetapPose {
  ShoetapPoint hip;
  ShoetapFoot foot[2];
  ShoetapPoint hand[2];
  float lean = 0;  // radians, within ±0.3
  float turn = 0;  // the body's turn about its vertical axis; sideways offsets shrink by cos(turn)
  float neckTilt = 0;
  float headSlide = 0;
  int freeFoot = -1;  // the foot the leg-angle limit leaves alone (the kicking foot), or −1
  float kneeBend[2] = {1, 1};
  float elbowBend[2] = {-1, -1};
  float mittenFlat[2] = {0, 0};
  std::uint8_t surface = 0;
};

// One rounded stroke of the figure: from (ax, ay) to (bx, by) with a radius at each end, in heights, y up.
struct ShoetapCapsule {
  float ax = 0;
  float ay = 0;
  float bx = 0;
  float by = 0;
  float startRadius = 0;
  float endRadius = 0;
};

// One corner of a stroke's quad in the portrait, in portrait pixels with y down: the corner, the stroke's two
// ends and radii, and its linear colour.
struct ShoetapVertex {
  float cornerX;
  float cornerY;
  float startX;
  float startY;
  float endX;
  float endY;
  float startRadius;
  float endRadius;
  float red;
  float green;
  float blue;
  float alpha;
};
static_assert(sizeof(ShoetapVertex) == 48);

}  // namespace lum
