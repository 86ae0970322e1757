#version 460
#extension GL_GOOGLE_include_directive : require
// The parasol's drifting clouds and its kites, from the clouds' values: the drift (value 1), the swirl (value 4),
// the slow swell (value 6) and the gust (values 9 and 10).
#include "paintingLive.glsl"
#include "parasolFigure.glsl"
#include "parasolSky.glsl"

void main() {
  colour = parasolSky(pictureCoordinate, 0);
  if (colour.a <= 0.0) discard;
}
