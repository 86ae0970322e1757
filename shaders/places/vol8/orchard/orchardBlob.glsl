// What the blob's vertex functions share: a unit-sphere point stretched along the blob's three semi-axes (only
// the animals' own blobs are drawn).
#ifndef ORCHARD_BLOB_GLSL
#define ORCHARD_BLOB_GLSL
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Blobs { OrchardBlob blobs[]; };
layout(std430, set = 0, binding = 5) readonly buffer Sphere { vec4 spherePoints[]; };

vec3 orchardBlobPoint(OrchardBlob blob, vec3 p) {
  return blob.centre.xyz + blob.axis1.xyz * p.x + blob.axis2.xyz * p.y + blob.axis3.xyz * p.z;
}

#endif
