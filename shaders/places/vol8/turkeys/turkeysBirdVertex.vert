#version 460
// One turkey: a quad over the bird's box on the screen (worked out on the processor with a margin), inside which
// the fragment function finds the bird along each view ray.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 0
#include "turkeysScene.glsl"

layout(location = 0) out vec2 screenPoint;  // -1..1, y up
layout(location = 1) flat out int birdRecord;  // the record's first float

void main() {
  const int base = 28 + 36 * gl_InstanceIndex;
  const vec4 box = vec4(word(base + 28), word(base + 29), word(base + 30), word(base + 31));
  const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                  vec2(0.0, 1.0));
  const vec2 point = mix(box.xy, box.zw, corners[gl_VertexIndex % 6]);
  gl_Position = vec4(point, 0.0, 1.0);
  screenPoint = point;
  birdRecord = base;
}
