#version 460
// The three cats (instances 0 to 2) and the two walkers (3 and 4), each an upright card in its lane facing the
// camera, turned to the way it goes. From the 48th beat seated to the 72nd everyone who lined up stands at its
// place by the stoops, moving there and back over a beat.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
layout(location = 0) out vec2 card;
layout(location = 1) flat out vec4 motion;
layout(location = 2) flat out int figure;
layout(location = 3) out vec3 place;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 0.0),
                                  vec2(1.0, 1.0), vec2(-1.0, 1.0));
  figure = gl_InstanceIndex;
  const bool cat = figure < 3;
  vec4 at = snow.rows[9 + figure];
  motion = snow.rows[cat ? 14 + figure : 17 + figure - 3];
  const vec4 seated = snow.rows[19];
  const vec4 lineUp = snow.rows[20 + figure];
  if (lineUp.w > 0.0) {
    const float there = smoothstep(seated.z, seated.z + 1.0, seated.x) * (1.0 - smoothstep(seated.w - 1.0, seated.w, seated.x));
    at.xyz = mix(at.xyz, lineUp.xyz, there);
  }
  const vec2 size = cat ? vec2(0.3, 0.34) : vec2(0.42, 1.78);
  const float facing = at.w == 0.0 ? 1.0 : at.w;
  card = corners[gl_VertexIndex % 6] * vec2(facing, 1.0);
  place = at.xyz + vec3(corners[gl_VertexIndex % 6].x * size.x, corners[gl_VertexIndex % 6].y * size.y, 0.0);
  gl_Position = at.w == 0.0 ? vec4(0.0, 0.0, -1.0, 1.0) : snowProject(place);
}
