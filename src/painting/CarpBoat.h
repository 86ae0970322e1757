#pragma once
// The carp painting's boat on the river: a smooth route through nine places, from far left of the picture to the
// right bank, along which the boatman poles his boat once every four beats while the music plays, waits at the
// route's end and turns; the wind rocks and heaves it.
#include <array>
#include <cstdint>

#include "painting/CarpStreamer.h"

namespace lum {

struct CarpBoatPlace {
  std::array<float, 2> position{};
  float speed = 0.0f;  // picture places a unit of the route's parameter
};

// The place at `u` (0 to 8; above 8 counts as 8). Below 0 the boat waits off the left edge, up to 4 × 2.4 away.
CarpBoatPlace boatRoute(float u);

enum class CarpBoatState : std::uint8_t { drifting = 0, pushing = 1, recovering = 2 };

struct CarpBoat {
  float roll = 0, rollSpeed = 0, heave = 0, heaveSpeed = 0;
  float rememberedWind = 0;
  std::uint8_t windKnown = 0;
  float position = 3.0f;  // along the route, -4 to 8
  float direction = -1.0f;
  float speed = 0;
  float pauseLeft = 0;
  std::array<float, 2> place{-0.3f, -0.74f};
  float size = 1.0f;
  CarpBoatState state = CarpBoatState::drifting;
  float timeInState = 0;
  float poleFootX = 0;
  float reachAtPushEnd = 0.62f;
  float poleReach = 0.62f;
  float poleLift = -0.18f;
  float lean = 0;
  float beatTimer = -1.0f;  // beats since the last push began, -1 when off
  double lastBeats = 0;
  std::uint8_t beatKnown = 0;
};

// The boat's size at a route place: larger nearer the viewer, 1 at the route's middle.
float carpBoatSize(float placeY);
// Puts the boat at `position` on its route and sizes it there.
void placeCarpBoat(CarpBoat& boat, float position);
// Poles the boat along by the music (`level` 0 to 1, `beats` the beat clock) in a picture `aspect` wide.
void driveCarpBoat(CarpBoat& boat, float level, double beats, float aspect, double dt);
// Rocks and heaves it as the wind where it is changes.
void swayCarpBoat(CarpBoat& boat, float baseWind, const std::array<CarpGust, 4>& gusts, double dt);

}  // namespace lum
