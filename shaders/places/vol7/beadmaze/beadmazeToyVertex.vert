#version 460
// One vertex of the toy mesh: the rounded wooden base or the tube round a wire, projected by the maze's camera.
#extension GL_GOOGLE_include_directive : require
#define LUM_BEADMAZE_BINDING 0
#include "beadmazeScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer ToyMesh { float values[]; } mesh;

layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 sceneNormal;
layout(location = 2) flat out int material;
layout(location = 3) out float along;

void main() {
  const int base = gl_VertexIndex * 8;
  scenePoint = vec3(mesh.values[base], mesh.values[base + 1], mesh.values[base + 2]);
  material = int(mesh.values[base + 3] + 0.5);
  sceneNormal = vec3(mesh.values[base + 4], mesh.values[base + 5], mesh.values[base + 6]);
  along = mesh.values[base + 7];
  gl_Position = project(scenePoint);
}
