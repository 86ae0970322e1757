#version 460
#extension GL_GOOGLE_include_directive : require
// Map 0 of the still hall, traced: what each pixel's line from the eye meets.
#include "departureKept.glsl"
void main() {
  KeptMet met;
  colour = departureKeptMeets(met) ? departureMeetsTexel(met.hit.t, met.normal, met.plane, met.hit.tagA, met.way)
                                   : vec4(0.0, 0.0, 0.0, -1.0);
}
