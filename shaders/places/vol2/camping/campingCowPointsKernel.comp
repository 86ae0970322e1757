#version 460
// One thread a hide point or lock: the hide's normal from the field's slope, and from the part it lies on its
// colour, whether it carries coat (not the horns, the muzzle or the hooves), how long its locks grow (longest on
// the fringe and the flanks) and which bone carries it with what weight.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingCow.glsl"
#include "campingCowPoints.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Count { uint count; };
layout(std430, set = 0, binding = 2) buffer Points { CowPoint points[]; };
mat4 cowBone(uint cow, uint bone) { return mat4(1.0); }

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= count) return;
  CowPoint point = points[i];
  const vec3 p = cowPosition(point);
  const float e = 0.002;
  const vec3 n = normalize(vec3(cowDistance(p + vec3(e, 0, 0)) - cowDistance(p - vec3(e, 0, 0)),
                                cowDistance(p + vec3(0, e, 0)) - cowDistance(p - vec3(0, e, 0)),
                                cowDistance(p + vec3(0, 0, e)) - cowDistance(p - vec3(0, 0, e))) + 1e-7);
  int part;
  cowPart(p, part);
  vec3 colour = vec3(0.30, 0.12, 0.045);
  float coat = 1.0, bone = 0.0, weight = 0.0, lockLength = 1.0;
  if (part == 1 || part == 2 || part == 3 || part == 4) {
    bone = 1.0;
    weight = smoothstep(0.5, 0.72, p.x);
  }
  if (part == 2) lockLength = p.y > 0.76 ? 1.5 : 0.8;
  if (part == 3) { coat = 0.0; colour = vec3(0.10, 0.07, 0.06); }
  if (part == 4) { coat = 0.0; colour = vec3(0.78, 0.70, 0.52) * mix(1.0, 0.35, smoothstep(0.22, 0.36, abs(p.z))); }
  if (part >= 5 && part <= 8) {
    bone = float(2 + part - 5);
    weight = smoothstep(0.72, 0.45, p.y);
    lockLength = 0.55;
    if (p.y < 0.1) { coat = 0.0; colour = vec3(0.06, 0.05, 0.04); }
  }
  if (part == 9) { bone = 6.0; weight = smoothstep(-0.6, -0.68, p.x); lockLength = 0.7; }
  if (part == 0) lockLength = 0.9 + 0.5 * smoothstep(0.75, 0.55, p.y);
  if (p.y < 0.02) coat = 0.0;
  point.coat = coat;
  point.normal = float[3](n.x, n.y, n.z);
  point.colour = float[3](colour.r, colour.g, colour.b);
  point.bone = bone;
  point.weight = weight;
  point.lockLength = lockLength;
  points[i] = point;
}
