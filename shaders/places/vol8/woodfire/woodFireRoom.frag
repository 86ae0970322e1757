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

// Where a point lies on the nearest log: how far out of its bark, how far along it, at what angle round it (0
// turned to the room, up at a quarter turn) and the log's radius.
vec4 onNearestLog(vec3 p) {
  vec4 nearest = vec4(1.0, 0.0, 0.0, 1.0);
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    vec3 a, b;
    float r;
    woodLog(i, a, b, r);
    const vec3 u = normalize(b - a), side = normalize(cross(u, vec3(0.0, 1.0, 0.0))), up = cross(side, u);
    const vec3 pa = p - a;
    const float along = dot(pa, u);
    const vec3 across = pa - u * along;
    const float fromAxis = length(across);
    if (fromAxis - r < nearest.x) nearest = vec4(fromAxis - r, along, atan(dot(across, up), dot(across, side)), r);
  }
  return nearest;
}

// Smooth value noise over the plane, 0..1, one lattice cell a unit.
float valueNoise(vec2 q) {
  const vec2 i = floor(q), f = fract(q), s = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash2(i), hash2(i + vec2(1.0, 0.0)), s.x), mix(hash2(i + vec2(0.0, 1.0)), hash2(i + 1.0), s.x), s.y);
}

// The plates of a log's bark at a point of its skin, `arc` metres round it and `along` metres along it: how far
// the point lies from the nearest fissure (0 in one, about 1 in a plate's middle) and which plate it is on. The
// plates are cells scattered long and narrow along the log and wavering, so the fissures run along it, join and
// part again and break across now and then, never in ruled lines.
vec3 barkPlates(float arc, float along) {
  const vec2 warped = vec2(arc + 0.006 * (valueNoise(vec2(along * 30.0, arc * 20.0)) - 0.5), along);
  const vec2 q = warped * vec2(62.0, 12.0);
  const vec2 cell = floor(q), inside = fract(q);
  float first = 8.0, second = 8.0;
  vec2 plate = cell;
  [[unroll]] for (int k = 0; k < 9; ++k) {
    const vec2 offset = vec2(float(k % 3 - 1), float(k / 3 - 1));
    const vec2 seed = cell + offset;
    const vec2 towards = offset + 0.15 + 0.7 * vec2(hash2(seed), hash2(seed + 7.3)) - inside;
    const float d = dot(towards, towards);
    if (d < first) {
      second = first;
      first = d;
      plate = seed;
    } else if (d < second) {
      second = d;
    }
  }
  return vec3(sqrt(second) - sqrt(first), plate);
}

// How high the bark stands at a point: low in its fissures, up on its plates, a little rough all over.
float barkRelief(vec3 p) {
  const vec4 at = onNearestLog(p);
  const float arc = at.z * at.w;
  const float plates = smoothstep(0.04, 0.3, barkPlates(arc, at.y).x);
  return plates * (0.85 + 0.15 * valueNoise(vec2(arc * 400.0, at.y * 160.0)));
}

// Bark: rough plates split by dark fissures, each plate its own shade and greyed with ash on its face, charred
// black in patches; the fissure's depth rides in the colour's last channel for the compose's embers.
vec4 bark(vec3 p) {
  const vec4 at = onNearestLog(p);
  const float arc = at.z * at.w;
  const vec3 plates = barkPlates(arc, at.y);
  const float fissure = 1.0 - smoothstep(0.03, 0.22, plates.x);
  const vec3 shade = mix(vec3(0.12, 0.085, 0.055), vec3(0.3, 0.215, 0.14), hash2(plates.yz));
  const float ash = 0.35 * smoothstep(0.35, 0.9, plates.x) * valueNoise(vec2(arc * 150.0, at.y * 60.0));
  const vec3 face = mix(shade, vec3(0.32, 0.3, 0.28), ash);
  const float charred = smoothstep(0.5, 0.75, valueNoise(vec2(arc * 28.0, at.y * 9.0) + 9.0));
  const vec3 skin = mix(face, vec3(0.035, 0.03, 0.027), charred * 0.85);
  return vec4(mix(skin, vec3(0.025, 0.018, 0.012), fissure), fissure);
}

// A sawn end: pale sapwood round darker heartwood, the growth rings wavering round the heart, a few dark checks
// split in from the rim, and the rim itself charred black where the fire has caught the edge.
vec3 endGrain(vec3 p) {
  const vec4 at = onNearestLog(p);
  const float fromAxis = at.x + at.w, out_ = fromAxis / at.w;
  const float wobble = 0.0025 * sin(at.z * 3.0 + 1.7) + 0.0012 * sin(at.z * 7.0 + 0.4);
  const float ring = fract((fromAxis + wobble) * 170.0);
  vec3 wood = mix(vec3(0.5, 0.33, 0.19), vec3(0.7, 0.54, 0.35), smoothstep(0.3, 0.55, out_));
  wood *= 1.0 - 0.3 * smoothstep(0.6, 0.85, ring) * smoothstep(1.0, 0.92, ring);
  const float sector = floor((at.z + 3.1416) * 1.2732);
  const float crackAngle = (sector + 0.3 + 0.4 * hash2(vec2(sector, 5.0))) / 1.2732 - 3.1416;
  const float crack = step(0.45, hash2(vec2(sector, 11.0))) * smoothstep(0.25, 0.6, out_) *
                      (1.0 - smoothstep(0.0006, 0.0016, abs(at.z - crackAngle) * fromAxis));
  wood = mix(wood, vec3(0.06, 0.04, 0.025), crack);
  return mix(wood, vec3(0.03, 0.025, 0.02), smoothstep(0.72, 0.95, out_));
}

// The normal of bark tipped by its relief, so its fissures and plates catch and lose the fire's light; the tip
// along the log is gentler than round it, as the fissures run along the log.
vec3 barkNormal(vec3 p, vec3 n) {
  vec3 a, b, u = vec3(1.0, 0.0, 0.0);
  float r, nearest = 1.0;
  [[dont_unroll]] for (int i = 0; i < 3; ++i) {
    woodLog(i, a, b, r);
    const vec3 axis = normalize(b - a);
    const float d = length(p - a - axis * dot(p - a, axis)) - r;
    if (d < nearest) { nearest = d; u = axis; }
  }
  const vec3 across = cross(n, u);
  if (dot(across, across) < 1e-4) return n;
  const vec3 round_ = normalize(across);
  const float e = 0.0008, h = barkRelief(p);
  const float alongSlope = (barkRelief(p + u * e) - h) / e, roundSlope = (barkRelief(p + round_ * e) - h) / e;
  return normalize(n - 0.0012 * (0.3 * alongSlope * u + roundSlope * round_));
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
  // Bark keeps its fissures' depth in the material's fraction, under half a step so the material still rounds.
  const vec4 colour = material == kBark ? bark(p) : vec4(albedo(p, n, material), 0.0);
  surface = vec4(colour.rgb * (wood ? openness(p, n) : 1.0), (float(material) + 0.45 * colour.a) / 16.0);
  facing = vec4(material == kBark ? barkNormal(p, n) : n, t);
}
