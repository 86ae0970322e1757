#version 460
// The rock's 13,830 points, formed from the vertex index alone: the carved face and the floor apron.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;

void main() {
  vec3 position, normal;
  rockPoint(uint(gl_VertexIndex), block.halfWidth, block.height, block.farRun, position, normal);
  worldPosition = position;
  worldNormal = normal;
  gl_Position = block.viewProjection * vec4(position, 1.0);
}
