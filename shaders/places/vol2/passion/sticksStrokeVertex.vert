#version 460
// One stroke of a stick a quad: six corners of a box round the stick, long enough for its length and wide enough
// for its thickness, its flex and the sideways sweep it is smeared over. The picture runs from 0 to the room's
// width across and 0 to 10 up.
struct StickStroke {
  vec2 position;
  vec2 axis;
  vec3 bends;  // middle, east end, west end
  float sweep;
  vec3 colour;
  float halfLength;
};
layout(std430, set = 0, binding = 0) readonly buffer SticksBlock {
  float header[8];
  StickStroke strokes[84];
} sticks;
layout(location = 0) out vec2 across;  // x: along the stick from -1 to 1 (past the ends a little); y: picture units
layout(location = 1) flat out vec4 strokeShape;  // the three bends × the half length, the stroke's half width
layout(location = 2) flat out vec3 strokeColour;
layout(location = 3) flat out float strokeLength;

const float kThickness = 0.045;  // half the stick's drawn thickness at depth 10, in picture units

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                  vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const StickStroke s = sticks.strokes[gl_InstanceIndex];
  const float roomWidth = max(sticks.header[1], 1e-3);
  const float scale = s.halfLength / 1.5625;
  const float halfWidth = kThickness * scale + 0.5 * s.sweep + 0.004 * roomWidth;
  const vec3 bends = s.bends * s.halfLength * 0.35;
  const float bulge = abs(bends.x) + abs(bends.y) + abs(bends.z);
  const vec2 corner = corners[gl_VertexIndex % 6];
  const float along = corner.x * 1.08;
  const float side = corner.y * (halfWidth + bulge);
  const vec2 normal = vec2(-s.axis.y, s.axis.x);
  const vec2 point = s.position + s.axis * along * s.halfLength + normal * side;
  gl_Position = vec4(point.x / roomWidth * 2.0 - 1.0, point.y / 5.0 - 1.0, 0.0, 1.0);
  across = vec2(along, side);
  strokeShape = vec4(bends, halfWidth);
  strokeColour = s.colour;
  strokeLength = s.halfLength;
}
