#version 460
// A vertex of one of the animals' blobs, seen from the sun.
#extension GL_GOOGLE_include_directive : require
#include "orchardBlob.glsl"

void main() {
  const OrchardBlob blob = blobs[gl_InstanceIndex];
  const vec3 world = orchardBlobPoint(blob, spherePoints[gl_VertexIndex].xyz);
  gl_Position = orchardSunClip(world);
}
