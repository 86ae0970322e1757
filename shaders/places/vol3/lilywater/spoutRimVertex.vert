#version 460
// One thing at the water's edge: a rounded stone half sunk in the bank, or a tuft of nine reeds leaning out
// over the water and swaying. Instances past the count the kernel found draw nothing.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_FRAME_BINDING 0
#define SPOUT_STATE_BINDING 2
#include "spoutFrame.glsl"
#include "spout.glsl"
struct Rim {
  float x, z, size, angle, kind, tint;
};
layout(std430, set = 0, binding = 4) readonly buffer Rims { Rim entries[]; } rims;
layout(std430, set = 0, binding = 5) readonly buffer RimCount { uint count; } rimCount;
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 paint;

const int kStoneVertices = 7 * 4 * 6;
const int kReedVertices = 9 * 18;

// Quad corners of two triangles: (0, 0), (1, 0), (1, 1), (0, 0), (1, 1), (0, 1).
vec2 quadCorner(int vertex) {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  return corners[vertex];
}

// A stone: seven quads round by four up a squashed dome.
vec3 stonePoint(Rim rim, int v, out vec3 n) {
  const vec2 q = vec2(float((v / 6) % 7), float(v / 42)) + quadCorner(v % 6);
  const float around = q.x / 7.0 * 6.2831853 + rim.angle;
  const float up = q.y / 4.0 * 1.5707963;
  const float bump = 1.0 + 0.12 * sin(around * 3.0 + rim.tint * 9.0);
  n = vec3(cos(around) * cos(up), sin(up), sin(around) * cos(up));
  return vec3(n.x * bump, n.y * 0.6 - 0.12, n.z * 0.8 * bump) * rim.size;
}

// A reed: three quads from its foot to its tip, bending out and swaying.
vec3 reedPoint(Rim rim, int v, out vec3 n) {
  const int blade = v / 18;
  const vec2 q = vec2(0.0, float((v % 18) / 6)) + quadCorner(v % 6);
  const float seed = float(blade) * 1.618 + rim.tint * 7.0;
  const float foot = fract(seed) * 6.2831853;
  const vec2 base = vec2(cos(foot), sin(foot)) * 0.12 * rim.size;
  const float height = rim.size * (0.8 + 0.5 * fract(seed * 3.7));
  const float t = q.y / 3.0;
  const vec2 lean = normalize(vec2(rim.x, rim.z)) * -0.25 + vec2(cos(foot), sin(foot)) * 0.15;
  const float sway = 0.06 * sin(spoutTime() * 1.3 + seed * 5.0) * t * t;
  const float width = 0.025 * (1.0 - t) + 0.004;
  const vec2 side = vec2(-sin(foot + rim.angle), cos(foot + rim.angle));
  const vec2 along = base + (lean * t * t + vec2(sway)) * height + side * (q.x - 0.5) * width;
  n = normalize(vec3(side.x, 0.3, side.y));
  return vec3(along.x, t * height, along.y);
}

void main() {
  const uint instance = uint(gl_InstanceIndex);
  if (instance >= min(rimCount.count, 1024u)) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    world = normal = paint = vec3(0.0);
    return;
  }
  const Rim rim = rims.entries[instance];
  const bool stone = rim.kind < 0.5;
  if (gl_VertexIndex >= (stone ? kStoneVertices : kReedVertices)) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    world = normal = paint = vec3(0.0);
    return;
  }
  vec3 n;
  const vec3 local = stone ? stonePoint(rim, gl_VertexIndex, n) : reedPoint(rim, gl_VertexIndex, n);
  const vec2 foot = vec2(rim.x, rim.z);
  world = vec3(foot.x, bankHeight(length(foot)), foot.y) + local;
  normal = n;
  const float t = clamp(local.y / max(rim.size, 0.01), 0.0, 1.0);
  paint = stone ? mix(vec3(0.42, 0.4, 0.35), vec3(0.55, 0.48, 0.36), rim.tint)
                : mix(vec3(0.16, 0.3, 0.1), mix(vec3(0.45, 0.55, 0.22), vec3(0.62, 0.55, 0.3), rim.tint), t);
  gl_Position = spoutClip(world, frameAspect());
}
