#version 460
// A vertex of one of the animals' blobs, seen by the eye; its normal follows the stretch (the cofactors of the
// semi-axes), so a flattened blob is lit as flat.
#extension GL_GOOGLE_include_directive : require
#include "orchardBlob.glsl"
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec4 paint;  // colour, shading value

void main() {
  const OrchardBlob blob = blobs[gl_InstanceIndex];
  const vec3 p = spherePoints[gl_VertexIndex].xyz;
  world = orchardBlobPoint(blob, p);
  normal = cross(blob.axis2.xyz, blob.axis3.xyz) * p.x + cross(blob.axis3.xyz, blob.axis1.xyz) * p.y +
           cross(blob.axis1.xyz, blob.axis2.xyz) * p.z;
  paint = vec4(blob.centre.w, blob.axis1.w, blob.axis2.w, blob.axis3.w);
  gl_Position = orchardClip(world);
}
