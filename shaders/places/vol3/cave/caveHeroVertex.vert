#version 460
// A painted horse's stroke: the segment widened into a quad, its width running from the chain's first width to
// its second, standing on the painted ground line.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "cave.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Hero {
  vec4 light, colour, glow;
  vec4 picture;  // aspect, strokes, width, height
  vec4 segment[96];
  vec4 look[96];  // widths, layer, shade
} hero;
layout(location = 0) out vec2 across;  // -1 to 1 across the stroke, 0 to 1 along it
layout(location = 1) out vec4 look;
layout(location = 2) out vec2 picture;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, 0), vec2(1, 0), vec2(1, 1), vec2(-1, 0), vec2(1, 1), vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const int stroke = min(gl_InstanceIndex, 95);
  const vec4 s = hero.segment[stroke];
  look = hero.look[stroke];
  const vec2 from = s.xy + vec2(0.0, kHorseGround), to = s.zw + vec2(0.0, kHorseGround);
  const vec2 along = to - from;
  const vec2 dir = length(along) > 1e-6 ? normalize(along) : vec2(1.0, 0.0);
  const vec2 side = vec2(-dir.y, dir.x);
  const float width = mix(look.x, look.y, corner.y);
  // Widened past each end by the width, so that a chain's strokes join round.
  const vec2 point = mix(from - dir * width, to + dir * width, corner.y) + side * corner.x * width;
  across = vec2(corner.x, corner.y);
  picture = wallPicture(point, hero.picture.x);
  gl_Position = wallClip(point, hero.picture.x);
}
