// The Express's compartment traced around its window, and the compartment behind the traveller mirrored in the
// dark glass. Points are the window's units of trainNight.glsl: y up, the picture's height is 1, the middle at 0.
// Needs trainNight.glsl first (the block, the aspect, the night's clock and the hash).
#include "rayBoxEntry.glsl"

const vec2 kWindowMiddle = vec2(0.0, 0.05);
const float kWindowCorner = 0.05;

// The window's frame, half its width and height.
vec2 windowHalf() { return vec2(0.30 * pictureAspect(), 0.29); }

float windowDistance(vec2 p) {
  const vec2 q = abs(p - kWindowMiddle) - windowHalf() + kWindowCorner;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - kWindowCorner;
}

// The lamps' light, breathing a little as the train's current wavers.
float lampLevel() { return 1.0 + 0.05 * sin(nightClock() * 7.0); }

const vec3 kPlush = vec3(0.30, 0.03, 0.04);
const vec3 kVelvet = vec3(0.05, 0.12, 0.07);
const vec3 kLace = vec3(0.8, 0.76, 0.66);
const vec3 kLampGlow = vec3(1.7, 1.0, 0.46);

// ---- The compartment mirrored in the glass: a box the traveller's eye looks into, as deep again behind the glass
// as the room runs behind the eye. The room is the same on both sides, so every ray is turned to the right side.

const float kGlass = 1.0;
const float kFarWall = 3.0;
const float kRoomSide = 1.05;
const float kRoomFloor = -1.15;
const float kRoomCeiling = 1.05;
const vec3 kSeatLeast = vec3(0.5, kRoomFloor, kGlass), kSeatMost = vec3(kRoomSide, -0.7, kFarWall);
const vec3 kBackLeast = vec3(0.86, -0.7, kGlass), kBackMost = vec3(kRoomSide, 0.22, kFarWall);
const vec3 kRackLeast = vec3(0.72, 0.52, kGlass), kRackMost = vec3(kRoomSide, 0.57, kFarWall);
const vec3 kCeilingLamp = vec3(0.0, 0.98, 2.0);
const float kReadingLampHeight = 0.38;

// The along-the-room place of the seat nearest `z` (three seats a side) and how far `z` is from it.
float fromSeat(float z) { return abs(z - (kGlass + (floor((z - kGlass) / 0.6667) + 0.5) * 0.6667)); }

vec3 boxNormal(vec3 h, vec3 least, vec3 most) {
  const vec3 toLeast = abs(h - least), toMost = abs(h - most);
  const vec3 nearest = min(toLeast, toMost);
  const vec3 side = mix(vec3(1.0), vec3(-1.0), lessThan(toLeast, toMost));
  if (nearest.x < nearest.y && nearest.x < nearest.z) return vec3(side.x, 0.0, 0.0);
  if (nearest.y < nearest.z) return vec3(0.0, side.y, 0.0);
  return vec3(0.0, 0.0, side.z);
}

// What the mirrored room's surface at `h` (normal `n`, made of `what`) gives off: its own glow, or its colour
// lit by the ceiling lamp and the reading lamps over the seats.
vec3 roomLight(vec3 h, vec3 n, int what) {
  vec3 albedo = vec3(0.32, 0.14, 0.06);
  vec3 glow = vec3(0.0);
  if (what == 1) {  // the seat cushions
    albedo = 2.0 * kPlush * (n.y > 0.5 ? 1.0 : 0.6);
  } else if (what == 2) {  // the seat backs, a lace cloth at every head; their plush is lit by the reading lamps
    albedo = 2.0 * kPlush * (0.8 + 0.2 * cos(h.z * 60.0));
    if (h.y > 0.0 && h.y < 0.2 && fromSeat(h.z) < 0.17) albedo = kLace;
  } else if (what == 3) {  // the luggage racks
    albedo = vec3(0.5, 0.38, 0.15);
  } else if (n.y < -0.5) {  // the ceiling
    albedo = vec3(0.55, 0.5, 0.4);
  } else if (n.y > 0.5) {  // the carpet
    albedo = vec3(0.2, 0.05, 0.04);
  } else if (n.x < -0.5) {  // the side walls, a reading lamp over each seat
    if (length(vec2(h.y - kReadingLampHeight, fromSeat(h.z))) < 0.05) glow = kLampGlow * 1.8;
  } else {  // the corridor wall and its door, the corridor lit beyond the door's glass
    const float ax = abs(h.x);
    if (ax < 0.42 && h.y < 0.75) albedo = vec3(0.2, 0.08, 0.035);
    if (ax < 0.30 && h.y > -0.35 && h.y < 0.62) glow = vec3(0.24, 0.18, 0.11) * (0.8 + 0.2 * smoothstep(0.62, -0.35, h.y));
  }
  const vec3 toLamp = kCeilingLamp - h;
  const float lampDistance = length(toLamp);
  float light = 0.5 + 2.5 * max(dot(n, toLamp / lampDistance), 0.0) / (1.0 + lampDistance * lampDistance);
  light += 0.5 * exp(-6.0 * length(vec2(h.y - kReadingLampHeight, fromSeat(h.z)))) * smoothstep(0.6, 1.0, h.x);
  return albedo * light * lampLevel() + glow;
}

vec3 mirroredRoom(vec2 p) {
  const vec3 d = vec3(max(abs(p.x), 1e-5), p.y, 1.0);
  const vec3 inverse = 1.0 / vec3(d.x, abs(d.y) > 1e-5 ? d.y : 1e-5, d.z);
  const float toSide = kRoomSide * inverse.x;
  const float toFlat = (d.y > 0.0 ? kRoomCeiling : kRoomFloor) * inverse.y;
  const float toFar = kFarWall * inverse.z;
  float t = min(toSide, min(toFlat, toFar));
  vec3 n = t == toSide ? vec3(-1.0, 0.0, 0.0) : (t == toFlat ? vec3(0.0, -sign(d.y), 0.0) : vec3(0.0, 0.0, -1.0));
  int what = 0;
  const float seat = rayBoxEntry(vec3(0.0), inverse, kSeatLeast, kSeatMost, t);
  if (seat < t) { t = seat; what = 1; n = boxNormal(d * t, kSeatLeast, kSeatMost); }
  const float back = rayBoxEntry(vec3(0.0), inverse, kBackLeast, kBackMost, t);
  if (back < t) { t = back; what = 2; n = boxNormal(d * t, kBackLeast, kBackMost); }
  const float rack = rayBoxEntry(vec3(0.0), inverse, kRackLeast, kRackMost, t);
  if (rack < t) { t = rack; what = 3; n = boxNormal(d * t, kRackLeast, kRackMost); }
  return roomLight(d * t, n, what);
}

// ---- The compartment around the window.

vec2 tableLampPlace() { return vec2(0.55 * windowHalf().x, -0.33); }

// The table lamp's pleated shade at `p`: x its light, y how much of it covers `p`.
vec2 lampShade(vec2 p) {
  const vec2 q = p - tableLampPlace();
  const float across = mix(0.085, 0.05, clamp((q.y - 0.17) / 0.12, 0.0, 1.0));
  const float cover = step(abs(q.x), across) * step(0.17, q.y) * step(q.y, 0.29);
  const float pleats = 0.85 + 0.15 * cos(q.x / across * 14.0);
  return vec2((0.75 + 0.35 * smoothstep(0.22, 0.17, q.y)) * pleats, cover);
}

// The table lamp's brass stem and foot: how much of it covers `p`.
float lampStem(vec2 p) {
  const vec2 q = p - tableLampPlace();
  const float stem = step(abs(q.x), 0.008) * step(0.0, q.y) * step(q.y, 0.17);
  const float foot = step(length(q * vec2(1.0, 3.0)), 0.04);
  return max(stem, foot);
}

// The end of the bench on the side of `p`, seen across the compartment: its plush back with a lace cloth, and its
// cushion low down. The side's distance from the picture's edge is `e`.
vec4 benchEnd(vec2 p, float e) {
  const float width = 0.085 + 0.06 * clamp(-p.y, 0.0, 0.5);
  const bool back = e < width && p.y < 0.12;
  const bool cushion = p.y < -0.40 && e < width + 0.1 - 0.3 * (p.y + 0.40);
  if (!back && !cushion) return vec4(0.0);
  const float bolster = 0.55 + 0.45 * smoothstep(width, width - 0.035, e);
  const vec2 tuft = fract(vec2(e, p.y) * 22.0) - 0.5;
  vec3 plush = kPlush * bolster * (1.0 - 0.5 * smoothstep(0.12, 0.05, length(tuft)));
  if (back && !cushion && p.y > 0.0 && e < width - 0.012) plush = kLace * (0.7 + 0.1 * sin(p.y * 300.0));
  if (cushion && !back) plush = kPlush * (0.8 - 0.5 * smoothstep(-0.46, -0.5, p.y));
  return vec4(plush * lampLevel(), 1.0);
}

// The velvet curtains each side of the window, tied back halfway, and the pelmet over it.
vec4 curtains(vec2 p, float edge) {
  const float ax = abs(p.x);
  const float tie = -0.08;
  const float reach = p.y > tie ? 0.07 * smoothstep(tie, 0.3, p.y) + 0.012 : 0.012 + 0.04 * smoothstep(tie, -0.3, p.y);
  const bool hangs = ax > edge - reach && ax < edge + 0.11 && p.y > -0.30 && p.y < 0.42;
  const bool pelmet = ax < edge + 0.13 && p.y < 0.45 && p.y > 0.37 + 0.012 * (1.0 - cos(p.x * 40.0));
  if (!hangs && !pelmet) return vec4(0.0);
  const float folds = 0.55 + 0.45 * cos((ax - edge) * 110.0);
  vec3 cloth = kVelvet * (pelmet ? 0.9 : folds);
  if (pelmet && p.y < 0.385 + 0.012 * (1.0 - cos(p.x * 40.0))) cloth = vec3(0.6, 0.45, 0.15);
  if (hangs && abs(p.y - tie) < 0.012 && !pelmet) cloth = vec3(0.6, 0.45, 0.15);
  return vec4(cloth * lampLevel(), 1.0);
}

// The compartment at `p`: rgb its light (in the glass, the reflection), alpha how much it hides of the night.
vec4 compartment(vec2 p) {
  const float lamp = lampLevel();
  const vec3 warm = vec3(1.0, 0.62, 0.32) * lamp;
  const vec2 shade = lampShade(p);
  if (shade.y > 0.0) return vec4(kLampGlow * shade.x * lamp, 1.0);
  if (lampStem(p) > 0.0) return vec4(vec3(0.55, 0.4, 0.16) * warm * 0.9, 1.0);
  const float e = 0.5 * pictureAspect() - abs(p.x);
  const vec4 bench = benchEnd(p, e);
  if (bench.a > 0.0) return bench;
  const float edge = windowHalf().x;
  const vec4 cloth = curtains(p, edge);
  if (cloth.a > 0.0) return cloth;
  // A brass sconce on the wall each side between the curtain and the bench, its tulip shade lit.
  const vec2 sconce = vec2(edge + 0.5 * (0.5 * pictureAspect() - 0.085 - edge) + 0.055, 0.2);
  const vec2 fromSconce = vec2(abs(p.x), p.y) - sconce;
  const float tulip = length(fromSconce / vec2(0.028, 0.04));
  if (tulip < 1.0) return vec4(kLampGlow * (0.45 + 0.3 * smoothstep(1.0, 0.3, tulip)) * lamp, 1.0);
  if (length(fromSconce + vec2(0.0, 0.05)) < 0.018) return vec4(vec3(0.55, 0.4, 0.16) * warm * 0.8, 1.0);
  const float inside = windowDistance(p);
  const vec2 fromTableLamp = p - tableLampPlace() - vec2(0.0, 0.23);
  if (inside < 0.0) {
    // The lit compartment mirrored in the dark glass, and the table lamp's own image a little further in.
    vec3 mirrored = 0.10 * mirroredRoom(p);
    const vec2 image = lampShade(p / 0.6);
    mirrored += 0.16 * kLampGlow * image.x * image.y * lamp;
    mirrored += 0.03 * kLampGlow * exp(-length(fromTableLamp) * 9.0) * lamp;
    return vec4(mirrored + vec3(0.01, 0.012, 0.02) * smoothstep(-0.05, 0.0, inside), 0.0);
  }
  // Varnished wood panelling, brighter where the lamps light it, with a brass rim round the window.
  const float grain = 0.75 + 0.25 * sin(p.y * 160.0 + 8.0 * sin(p.x * 5.0)) * trainHash(vec2(p.x * 12.0, 1.0));
  vec3 wall = vec3(0.16, 0.065, 0.03) * grain * warm;
  const float panel = abs(abs(p.x) - 0.5 * (edge + 0.5 * pictureAspect() - 0.085));
  wall *= 1.0 - 0.35 * smoothstep(0.006, 0.0, abs(panel - 0.5 * (0.5 * pictureAspect() - 0.085 - edge) + 0.03));
  wall *= 0.55 + 0.45 * exp(-length(p - vec2(0.0, 0.55)) * 1.6) + 1.2 * exp(-length(fromSconce) * 9.0);
  wall = mix(wall, vec3(0.55, 0.4, 0.16) * warm * 0.6, smoothstep(0.012, 0.0, abs(inside - 0.012)));
  // The little table under the window, its top lit by the table lamp, its front edge catching the light.
  const float table = p.y + 0.26;
  if (table < 0.0 && abs(p.x) < edge + 0.02) {
    const float pool = exp(-length((p - tableLampPlace()) * vec2(1.0, 2.0)) * 6.0);
    wall = vec3(0.13, 0.05, 0.025) * warm * (0.7 + 2.5 * pool);
    if (p.y < -0.36) wall = vec3(0.55, 0.4, 0.16) * warm * 0.5 * smoothstep(-0.40, -0.37, p.y);
    if (p.y < -0.40) wall = vec3(0.04, 0.015, 0.008) * warm;
  } else if (table < 0.0) {
    wall *= 0.55;
  }
  return vec4(wall, 1.0);
}
