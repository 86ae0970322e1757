#version 460
// One ray a pixel through a triangle tree, for comparing with the processor: rays start on a grid in the plane
// of the block's origin and run along its direction; each pixel gives the hit's distance (-1 for none), tag A,
// the triangle's place in the tree and the normal's z.
#extension GL_GOOGLE_include_directive : require
#include "triangleTree.glsl"

layout(std430, set = 0, binding = 16) readonly buffer ProbeBlock {
  vec4 origin;     // the first pixel's ray start, and the step between pixels along x and y
  vec4 direction;
} probe;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 start = probe.origin.xyz + vec3(floor(gl_FragCoord.xy) * probe.origin.w, 0.0);
  TreeHit hit;
  if (!treeTrace(start, probe.direction.xyz, 1.0e30, hit)) {
    colour = vec4(-1.0, 0.0, 0.0, 0.0);
    return;
  }
  colour = vec4(hit.t, float(hit.tagA), float(hit.triangle), treeNormal(hit).z);
}
