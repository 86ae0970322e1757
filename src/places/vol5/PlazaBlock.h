#pragma once
// The toll plaza's frame block: the view (aspect, zoom, clock, the eye's position and axes), each lane's car
// count and gate lift, and 48 car records a lane, for the plaza's fragment functions.
#include <span>

#include "places/vol5/PlazaLane.h"

namespace lum {

struct PlazaBlock {
  float view[4] = {};         // aspect, zoom, clock, 0
  float eye[4] = {};          // position, 0
  float across[4] = {};       // the picture's horizontal axis
  float upward[4] = {};       // its vertical axis
  float forward[4] = {};      // the direction the eye looks
  float counts[8] = {};
  float lifts[8] = {};
  float cars[PlazaLane::kLanes][PlazaLane::kMostCars][4] = {};  // middle, kind, colour, random number
};
static_assert(sizeof(PlazaBlock) == 6288);

PlazaBlock plazaBlock(float aspect, double pitch, double yaw, double distance,
                      std::span<const PlazaLane, PlazaLane::kLanes> lanes, double clock);

}  // namespace lum
