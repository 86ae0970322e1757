#version 460
// One lily found on the pond: a round pad with its notch, cupped a little, and on some pads a water lily of
// two rings of pointed petals around a golden heart. Instances past the count the kernel found draw nothing.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_FRAME_BINDING 0
#define SPOUT_STATE_BINDING 2
#include "spoutFrame.glsl"
#include "spout.glsl"
struct Lily {
  float x, z, radius, angle, notch, flower, lift, tint, tilt;
};
layout(std430, set = 0, binding = 4) readonly buffer Lilies { Lily entries[]; } lilies;
layout(std430, set = 0, binding = 5) readonly buffer LilyCount { uint count; } lilyCount;
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 paint;

const int kPadSegments = 36;
const int kPadEnd = kPadSegments * 3;
const int kPetals = 24;
const int kPetalEnd = kPadEnd + kPetals * 6;
const int kHeartEnd = kPetalEnd + 8 * 3;

void hide() {
  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
  world = vec3(0.0);
  normal = vec3(0.0, 1.0, 0.0);
  paint = vec3(0.0);
}

vec3 turned(vec2 p, float angle) {
  const float c = cos(angle), s = sin(angle);
  return vec3(c * p.x - s * p.y, 0.0, s * p.x + c * p.y);
}

// A point of the pad: `corner` 0 is its middle, 1 and 2 the edge at segment `segment` and the next.
bool padPoint(Lily lily, int segment, int corner, out vec3 local, out vec3 colour) {
  const float step = 6.2831853 / float(kPadSegments);
  const float a = (float(segment) + (corner == 2 ? 1.0 : 0.0)) * step;
  if (min(float(segment) * step, 6.2831853 - float(segment + 1) * step) < 0.5 * lily.notch) return false;
  const float lobe = 1.0 + 0.03 * sin(a * 5.0 + lily.tint * 10.0);
  local = corner == 0 ? vec3(0.0, 0.0, 0.0) : vec3(cos(a), 0.012 / lily.radius, sin(a)) * lily.radius * lobe;
  const vec3 young = vec3(0.14, 0.26, 0.05), old = vec3(0.04, 0.12, 0.05);
  colour = mix(young, old, lily.tint) * (corner == 0 ? 0.8 : 1.08);
  return true;
}

// A point of petal `petal` (two rings of twelve): a pointed petal of two triangles, folded along its middle.
vec3 petalPoint(Lily lily, int petal, int vertex, out vec3 colour) {
  const int ring = petal / 12;
  const float size = lily.radius * (0.55 - 0.15 * float(ring));
  const float rise = 0.45 + 0.45 * float(ring);
  const float a = (float(petal % 12) + 0.5 * float(ring)) * 0.5235988;
  const vec2 corners[4] = vec2[4](vec2(0.0, 0.0), vec2(0.45, 0.24), vec2(1.0, 0.0), vec2(0.45, -0.24));
  const int order[6] = int[6](0, 1, 2, 0, 2, 3);
  const int which = order[vertex];
  const vec2 flat2 = corners[which];
  const float along = flat2.x;
  const float lift = along * rise + abs(flat2.y) * 0.3;
  const vec3 local = vec3(along * cos(rise) * size, lift * size, flat2.y * size);
  const float pink = fract(lily.flower);
  const vec3 tip = mix(vec3(0.98, 0.9, 0.94), vec3(0.93, 0.45, 0.62), pink);
  colour = mix(vec3(1.0, 0.96, 0.86), tip, along) * (0.85 + 0.05 * float(ring));
  return turned(local.xz, a) + vec3(0.0, local.y, 0.0);
}

void main() {
  const uint instance = uint(gl_InstanceIndex);
  const int v = gl_VertexIndex;
  if (instance >= min(lilyCount.count, 512u) || v >= kHeartEnd) {
    hide();
    return;
  }
  const Lily lily = lilies.entries[instance];
  vec3 local;
  vec3 colour;
  if (v < kPadEnd) {
    if (!padPoint(lily, v / 3, v % 3, local, colour)) {
      hide();
      return;
    }
    local = turned(local.xz, lily.angle) + vec3(0.0, local.y, 0.0);
    normal = vec3(0.0, 1.0, 0.0);
  } else {
    if (lily.flower < 0.5) {
      hide();
      return;
    }
    if (v < kPetalEnd) {
      local = petalPoint(lily, (v - kPadEnd) / 6, (v - kPadEnd) % 6, colour) + vec3(0.0, 0.02, 0.0);
    } else {
      const int corner = (v - kPetalEnd) % 3, segment = (v - kPetalEnd) / 3;
      const float a = (float(segment) + (corner == 2 ? 1.0 : 0.0)) * 0.7853982;
      local = corner == 0 ? vec3(0.0, 0.12 * lily.radius, 0.0) : vec3(cos(a), 0.4, sin(a)) * 0.1 * lily.radius;
      colour = vec3(1.0, 0.78, 0.18);
    }
    normal = normalize(vec3(local.x, 0.8 * lily.radius, local.z));
  }
  world = vec3(lily.x, 0.01 + lily.lift, lily.z) + local;
  paint = colour;
  gl_Position = spoutClip(world, frameAspect());
}
