#version 460
// The ground: one square 900 m across, centred on the eye's foot, drawn as two triangles.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(location = 0) out vec3 worldPoint;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 c = corners[gl_VertexIndex] * 450.0;
  worldPoint = vec3(eyePoint().x + c.x, 0.0, eyePoint().z + c.y);
  gl_Position = clipOf(worldPoint);
}
