#version 460
// One ray a pixel through the 1906 arrival's crowd, for comparing with the processor: rays start on a grid in
// the plane of the block's origin and run along its direction; each pixel gives the hit's distance (-1 for
// none), the placed shape's number and the face's number.
#extension GL_GOOGLE_include_directive : require
#include "arrivalTrace.glsl"

layout(std430, set = 0, binding = 16) readonly buffer ProbeBlock {
  vec4 origin;  // the first pixel's ray start, and the step between pixels along x and y
  vec4 direction;
} probe;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 start = probe.origin.xyz + vec3(floor(gl_FragCoord.xy) * probe.origin.w, 0.0);
  ArrivalHit hit;
  if (!arrivalTrace(start, probe.direction.xyz, 1.0e30, hit)) {
    colour = vec4(-1.0, 0.0, 0.0, 0.0);
    return;
  }
  colour = vec4(hit.t, float(hit.placed), float(hit.face), 0.0);
}
