#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The room, drawn once a picture size: the eye's ray is marched to the fireplace and what it meets is kept as two
// pictures, its colour before any light with its material (first) and its facing with its distance (second), for
// the compose to light with the fire and for the flames and sparks to stop at.
#include "woodFireView.glsl"
#include "woodFirePlace.glsl"
layout(std430, set = 0, binding = 16) readonly buffer View { WoodFireViewBlock view; };
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 surface;
layout(location = 1) out vec4 facing;

float hash2(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float sceneOnly(vec3 p) {
  int material;
  return placeDistance(p, material);
}

vec3 normalAt(vec3 p) {
  const vec2 e = vec2(0.0007, -0.0007);
  return normalize(e.xyy * sceneOnly(p + e.xyy) + e.yyx * sceneOnly(p + e.yyx) + e.yxy * sceneOnly(p + e.yxy) +
                   e.xxx * sceneOnly(p + e.xxx));
}

// Bricks laid in running bond across the face a normal looks out of; mortar a shade lighter and greyer.
vec3 brick(vec3 p, vec3 n, bool firebox) {
  const vec3 a = abs(n);
  const vec2 face = a.z > max(a.x, a.y) ? p.xy : (a.x > a.y ? vec2(p.z, p.y) : p.xz);
  const float row = floor(face.y / 0.056);
  const vec2 at = vec2(face.x / 0.115 + 0.5 * mod(row, 2.0), face.y / 0.056);
  const vec2 cell = floor(at), inside = fract(at);
  const float mortar = min(min(inside.x, 1.0 - inside.x) * 0.115, min(inside.y, 1.0 - inside.y) * 0.056);
  const float h = hash2(cell + (firebox ? 17.0 : 0.0));
  vec3 colour = firebox ? mix(vec3(0.30, 0.16, 0.10), vec3(0.42, 0.25, 0.14), h)
                        : mix(vec3(0.42, 0.13, 0.08), vec3(0.58, 0.24, 0.13), h);
  colour *= 0.85 + 0.3 * hash2(floor(at * vec2(9.0, 5.0)));
  return mix(vec3(0.33, 0.30, 0.27), colour, smoothstep(0.003, 0.0055, mortar));
}

// How black the soot has made a point of the firebox: most on the back wall above the fire and at the top.
float soot(vec3 p) {
  const float high = smoothstep(0.1, 0.6, p.y), back = smoothstep(0.15, -0.3, p.z);
  return clamp(0.35 + 0.5 * high * (0.5 + 0.5 * back) + 0.3 * back * (1.0 - smoothstep(0.3, 0.2, abs(p.x))), 0.0, 0.92);
}

vec3 wood(vec3 p, vec3 grainAxis, float light) {
  const float along = dot(p, grainAxis);
  const vec3 across = p - grainAxis * along;
  const float grain = sin(length(across.xy) * 900.0 + 30.0 * along + 4.0 * hash2(floor(p.xz * 40.0)));
  return mix(vec3(0.36, 0.22, 0.12), vec3(0.52, 0.34, 0.19), 0.5 + 0.5 * grain) * light;
}

// Where a point lies on the nearest log: how far from its axis, how far along it and at what angle round it.
vec3 onNearestLog(vec3 p) {
  vec3 nearest = vec3(1.0, 0.0, 0.0);
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    vec3 a, b;
    float r;
    woodLog(i, a, b, r);
    const vec3 u = normalize(b - a), side = normalize(cross(u, vec3(0.0, 1.0, 0.0))), up = cross(side, u);
    const vec3 pa = p - a;
    const float along = dot(pa, u);
    const vec3 across = pa - u * along;
    const float fromAxis = length(across);
    if (fromAxis - r < nearest.x) nearest = vec3(fromAxis - r, along, atan(dot(across, up), dot(across, side)));
  }
  return nearest;
}

// Bark: thick plates split by dark fissures running along the log, each plate its own shade, charred black in
// patches; on a sawn end, the growth rings round the heart inside a rim of bark.
vec3 bark(vec3 p) {
  const vec3 at = onNearestLog(p);
  const float around = at.z * 7.0 + 0.6 * sin(at.y * 23.0 + at.z * 2.0);
  const float plate = abs(fract(around) - 0.5) * 2.0;
  const float fissure = smoothstep(0.78, 0.95, plate);
  const vec2 cell = vec2(floor(around), floor(at.y * 14.0 + 0.5 * hash2(vec2(floor(around), 3.0))));
  const vec3 shade = mix(vec3(0.14, 0.095, 0.06), vec3(0.3, 0.21, 0.13), hash2(cell));
  const float charred = smoothstep(0.55, 0.8, hash2(floor(vec2(at.z * 3.0, at.y * 6.0)) + 9.0));
  return mix(mix(shade, vec3(0.035, 0.03, 0.025), charred * 0.8), vec3(0.03, 0.022, 0.016), fissure);
}

vec3 endGrain(vec3 p) {
  vec3 a, b;
  float r;
  float rim = 1.0;
  float fromAxis = 1.0;
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    woodLog(i, a, b, r);
    const vec3 u = normalize(b - a), pa = p - a;
    const float d = length(pa - u * dot(pa, u));
    if (d - r < rim) { rim = d - r; fromAxis = d; }
  }
  const float rings = 0.5 + 0.5 * sin(fromAxis * 700.0 + 2.0 * sin(fromAxis * 90.0));
  const vec3 wood = mix(vec3(0.42, 0.27, 0.14), vec3(0.6, 0.42, 0.24), rings) * (0.8 + 0.2 * smoothstep(0.03, 0.0, fromAxis));
  return mix(wood, vec3(0.12, 0.08, 0.05), smoothstep(-0.009, -0.006, rim));
}

// How open a point is to the room, 0 in a tight crevice to 1 in the open: the scene's distance sampled a few
// steps out along the normal. Where two logs lie against each other or on the coals the gap between them darkens,
// so each log reads as its own round piece of wood rather than one block of bark.
float openness(vec3 p, vec3 n) {
  float closed = 0.0;
  [[dont_unroll]] for (int k = 1; k <= 4; ++k) {
    const float out_ = 0.014 * float(k);
    closed += (out_ - sceneOnly(p + n * out_)) / out_ / float(k);
  }
  return clamp(1.0 - 0.75 * closed, 0.0, 1.0);
}

vec3 albedo(vec3 p, vec3 n, int material) {
  const bool inFirebox = p.z < 0.205 && abs(p.x) < 0.425 && p.y < 0.625;
  if (material == kBrick) {
    const vec3 b = brick(p, n, inFirebox);
    if (inFirebox) return b * (1.0 - soot(p));
    // Above the opening the smoke of years has darkened the face of the breast.
    return b * (1.0 - 0.5 * smoothstep(0.7, 0.0, abs(p.x)) * smoothstep(0.55, 0.75, p.y) * step(0.19, p.z));
  }
  if (material == kBark) return bark(p);
  if (material == kCutWood) return endGrain(p);
  if (material == kCoals) return mix(vec3(0.05, 0.045, 0.04), vec3(0.22, 0.2, 0.18), hash2(floor(p.xz * 140.0)));
  if (material == kStone) {
    const vec2 slab = floor(vec2(p.x / 0.41, p.z / 0.26));
    const float h = hash2(slab);
    return mix(vec3(0.26, 0.24, 0.22), vec3(0.36, 0.33, 0.3), h) * (0.9 + 0.2 * hash2(floor(p.xz * 300.0)));
  }
  if (material == kFloor) {
    const float board = floor(p.x / 0.14);
    const vec3 shifted = vec3(p.x, p.y, p.z + 3.1 * hash2(vec2(board, 3.0)));
    return wood(shifted, vec3(0.0, 0.0, 1.0), 0.55 + 0.2 * hash2(vec2(board, 1.0)));
  }
  if (material == kCopper) return vec3(0.85, 0.45, 0.28);
  if (material == kIron) return vec3(0.09, 0.085, 0.08);
  if (material == kPlaster) return vec3(0.32, 0.3, 0.36);
  return wood(p, vec3(1.0, 0.0, 0.0), 0.7);
}

void main() {
  const vec3 ray = viewRay(view, pictureCoordinate);
  float t = 0.5;
  int material = 0;
  [[dont_unroll]] for (int i = 0; i < 160; ++i) {
    const float d = placeDistance(view.eye + ray * t, material);
    if (d < 0.0004 * t) break;
    t += d;
    if (t > 8.0) break;
  }
  if (t > 8.0) {
    surface = vec4(0.0);
    facing = vec4(0.0, 0.0, 1.0, 100.0);
    return;
  }
  const vec3 p = view.eye + ray * t;
  const vec3 n = normalAt(p);
  const bool wood = material == kBark || material == kCutWood || material == kCoals;
  surface = vec4(albedo(p, n, material) * (wood ? openness(p, n) : 1.0), float(material) / 16.0);
  facing = vec4(n, t);
}
