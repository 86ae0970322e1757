#version 460
#extension GL_GOOGLE_include_directive : require
// The plate of this painting: the distance and the thing the eye meets at each pixel, laid a band at a time.
#include "paintingPlate.glsl"
void main() { plateBand(); }
