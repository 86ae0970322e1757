#version 460
// A stand-in live-thing row that draws its first two values and the count of values it was given at every pixel
// it is run for, wherever its things reach: what it leaves alone is only what its draw never reached.
layout(std430, set = 0, binding = 17) readonly buffer LiveBytes {
  float values[64];
  vec4 box;
  vec4 info;  // values given, divisor, the corner of its box
} live;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(live.values[0], live.values[1], live.info.x / 64.0, 1.0); }
