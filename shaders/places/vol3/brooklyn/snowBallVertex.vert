#version 460
// The ball: a card round its centre facing the camera.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
layout(location = 0) out vec2 offset;
layout(location = 1) out vec3 place;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                  vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const vec4 ball = snow.rows[30];
  offset = corners[gl_VertexIndex % 6];
  place = ball.xyz + vec3(offset * ball.w, 0.0);
  gl_Position = snowProject(place);
}
