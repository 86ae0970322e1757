#version 460
// A stand-in live-thing row: fills the part of the picture its live things reach with its first two values and
// the count of values it was given, and leaves every other pixel as it was. Drawn on a smaller picture, it finds
// that part by the divisor it is told.
layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms { vec4 rows[10]; } block;
layout(std430, set = 0, binding = 17) readonly buffer LiveBytes {
  float values[64];
  vec4 box;
  vec4 info;  // values given, divisor, the corner of its box
} live;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec4 reach = block.rows[5] / max(live.info.y, 1.0);
  const vec2 p = gl_FragCoord.xy;
  if (any(lessThan(p, reach.xy)) || any(greaterThanEqual(p, reach.zw))) discard;
  colour = vec4(live.values[0], live.values[1], live.info.x / 64.0, 1.0);
}
