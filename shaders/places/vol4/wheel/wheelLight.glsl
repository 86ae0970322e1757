// The Potter's Wheel's traced studio, shared by its trace, guides, plate, plate light and probe: the pass's header
// and the shelf block, what a line meets first (the room, the shelves and their pots, the wheel), and the light
// it brings back from the window and the lamp.
#include "wheelScene.glsl"
// The shelf block: per slot its marker and body colour; height, belly, lip, wall; shoulder, base; then sixteen
// packed glaze bands a slot, four rows each.
layout(std430, set = 0, binding = 16) readonly buffer WheelPass { float header[32]; vec4 shelf[84]; } wheelPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

void wheelSeed(uint salt) { tracedSeed(wheelPass.header[1], wheelPass.header[3], salt); }

vec3 slotFoot(int slot) {
  const int column = slot < 6 ? slot : slot - 6;
  return vec3(0.5 * float(column) - 0.9, slot < 6 ? 0.85 : 1.23, 0.17);
}

// A slot's pot: a thrown one from the block, or one of the studio's own, each slot's different.
Pot slotPot(int slot, out vec3 body, out float glazeIndex) {
  const vec4 marker = wheelPass.shelf[slot];
  const vec4 outline = wheelPass.shelf[12 + slot], more = wheelPass.shelf[24 + slot];
  body = marker.yzw;
  glazeIndex = -1.0;
  if (marker.x > 1.5) return Pot(outline, vec4(0.0), vec4(0.0), vec4(more.xy, 0.0, 0.0));
  const float s = float(slot);
  const vec3 glazes[5] = vec3[5](vec3(0.56, 0.53, 0.46), vec3(0.36, 0.13, 0.07), vec3(0.06, 0.11, 0.27),
                                 vec3(0.5, 0.34, 0.1), vec3(0.2, 0.3, 0.22));
  body = glazes[int(wheelHash(s + 0.5) * 5.0) % 5];
  glazeIndex = 0.0;
  const vec4 shape = vec4(0.13 + 0.17 * wheelHash(s + 1.0), 0.046 * wheelHash(s + 2.0), 0.026 * wheelHash(s + 3.0),
                          0.011);
  return Pot(shape, vec4(0.0), vec4(0.0), vec4(0.034 * wheelHash(s + 4.0), 0.055 + 0.025 * wheelHash(s + 5.0), 0, 0));
}

vec3 slotGlaze(int slot, float y, float height, vec3 body) {
  if (wheelPass.shelf[slot].x < 1.5) return body;
  const int band = clamp(int(y / max(height, 1e-4) * 16.0), 0, 15);
  const vec4 glaze = potGlaze(wheelPass.shelf[36 + slot * 4 + band / 4][band % 4]);
  return mix(body, glaze.rgb, glaze.a);
}

void wheelPots(vec3 origin, vec3 way, inout Hit hit) {
  for (int slot = 0; slot < 12; ++slot) {
    if (wheelPass.shelf[slot].x < 0.5) continue;
    const vec3 foot = slotFoot(slot);
    if (!wheelBoxCrossed(origin, way, foot - vec3(0.26, 0.0, 0.17), foot + vec3(0.26, 0.37, 0.17), hit.t)) continue;
    vec3 body;
    float glazed;
    const Pot pot = slotPot(slot, body, glazed);
    vec3 normal;
    bool inside;
    const float march = 1.0 / sqrt(1.0 + pow((0.8578 * (pot.a.y / 0.24 + pot.d.x / 0.2 + pot.a.z / 0.17) + 0.01) /
                                             potHeight(pot), 2.0));
    const float t = potMeet(pot, origin - foot, way, march, normal, inside);
    if (t > 1e-4 && t < hit.t) {
      const float y = (origin + way * t).y - foot.y;
      const vec3 albedo = slotGlaze(slot, y, potHeight(pot), body);
      hit = Hit(t, normal, inside ? albedo * 0.35 : albedo, inside ? 8.0 : 4.0, glazed >= 0.0 ? 1.0 : 0.6);
    }
  }
}

Hit wheelTrace(vec3 origin, vec3 way) {
  Hit hit = Hit(kNoHit, vec3(0.0), vec3(0.0), 0.0, 0.0);
  // The room: floor, ceiling and four walls, the window in the left one.
  if (way.y < -1e-6) {
    const float t = -origin.y / way.y;
    const vec3 p = origin + way * t;
    const float boards = 0.85 + 0.15 * wheelHash(floor(p.x / 0.18));
    if (t > 1e-4 && t < hit.t) hit = Hit(t, vec3(0.0, 1.0, 0.0), vec3(0.42, 0.33, 0.25) * boards, 1.0, 0.0);
  } else if (way.y > 1e-6) {
    const float t = (2.7 - origin.y) / way.y;
    if (t > 1e-4 && t < hit.t) hit = Hit(t, vec3(0.0, -1.0, 0.0), vec3(0.7, 0.68, 0.64), 2.0, 0.0);
  }
  if (way.z < -1e-6) {
    const float t = -origin.z / way.z;
    if (t > 1e-4 && t < hit.t) hit = Hit(t, vec3(0.0, 0.0, 1.0), vec3(0.72, 0.66, 0.56), 2.0, 0.0);
  } else if (way.z > 1e-6) {
    const float t = (4.6 - origin.z) / way.z;
    if (t > 1e-4 && t < hit.t) hit = Hit(t, vec3(0.0, 0.0, -1.0), vec3(0.6, 0.58, 0.54), 2.0, 0.0);
  }
  if (abs(way.x) > 1e-6) {
    const float wallX = way.x < 0.0 ? -2.6 : 2.6;
    const float t = (wallX - origin.x) / way.x;
    const vec3 p = origin + way * t;
    if (t > 1e-4 && t < hit.t) {
      const bool window = wallX < 0.0 && p.y > 0.9 && p.y < 2.3 && p.z > 0.5 && p.z < 2.9;
      const bool bar = window && (abs(p.z - 1.7) < 0.025 || abs(p.y - 1.6) < 0.025);
      hit = Hit(t, vec3(-sign(way.x), 0.0, 0.0), window && !bar ? vec3(1.0) : vec3(0.68, 0.63, 0.55),
                window && !bar ? 6.0 : 2.0, 0.0);
    }
  }
  // The shelves: two boards, their ends and the top.
  const vec3 wood = vec3(0.45, 0.3, 0.18);
  wheelBox(origin, way, vec3(-1.22, 0.82, 0.0), vec3(1.85, 0.85, 0.36), hit, 3.0, wood);
  wheelBox(origin, way, vec3(-1.22, 1.20, 0.0), vec3(1.85, 1.23, 0.36), hit, 3.0, wood);
  wheelBox(origin, way, vec3(-1.22, 1.62, 0.0), vec3(1.85, 1.65, 0.36), hit, 3.0, wood);
  wheelBox(origin, way, vec3(-1.26, 0.55, 0.0), vec3(-1.22, 1.65, 0.36), hit, 3.0, wood * 0.8);
  wheelBox(origin, way, vec3(1.85, 0.55, 0.0), vec3(1.89, 1.65, 0.36), hit, 3.0, wood * 0.8);
  wheelPots(origin, way, hit);
  // The wheel: its body, the splash pan's rim and the head the pot stands on; the bucket beside it.
  wheelCylinder(origin, way, kWheel, 0.3, 0.0, 0.36, hit, 5.0, vec3(0.18, 0.24, 0.3));
  wheelCylinder(origin, way, kWheel, 0.36, 0.36, 0.44, hit, 5.0, vec3(0.24, 0.3, 0.36));
  wheelCylinder(origin, way, kWheel, kHeadRadius, 0.44, kWheel.y, hit, 5.0, vec3(0.5, 0.5, 0.52));
  wheelCylinder(origin, way, vec3(1.0, 0.0, 1.2), 0.13, 0.0, 0.3, hit, 5.0, vec3(0.35, 0.36, 0.38));
  // The pendant lamp.
  const vec3 o = origin - kLamp;
  const float b = dot(o, way), c = dot(o, o) - kLampRadius * kLampRadius, disc = b * b - c;
  if (disc > 0.0) {
    const float t = -b - sqrt(disc);
    if (t > 1e-4 && t < hit.t) hit = Hit(t, (o + way * t) / kLampRadius, vec3(1.0), 7.0, 0.0);
  }
  return hit;
}

vec3 wheelGlow(Hit hit, vec3 way) {
  if (hit.kind == 6.0) return kWindowLight;
  if (hit.kind == 7.0) return kLampLight * 6.0;
  return vec3(0.0);
}

vec3 wheelLampOn(vec3 at, vec3 normal, vec3 albedo) {
  const vec3 jitter = (vec3(tracedRandom(), tracedRandom(), tracedRandom()) - 0.5) * kLampRadius;
  const vec3 to = kLamp + jitter - at;
  const float distance = length(to);
  const float cosine = dot(normal, to / distance);
  if (cosine <= 0.0 || wheelTrace(at + normal * 1e-3, to / distance).t < distance - kLampRadius * 1.5) return vec3(0.0);
  return albedo * kLampLight * cosine / max(distance * distance, 0.05) * 0.35;
}

vec3 wheelRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = wheelTrace(origin, way);
    if (hit.t >= kNoHit) break;
    const vec3 at = origin + way * hit.t;
    light += through * wheelGlow(hit, way);
    if (hit.kind >= 6.0 && hit.kind < 8.0) break;
    // Glazed pots turn part of the light like a mirror, more at a glance.
    const float shine = hit.glazed * (0.06 + 0.5 * pow(1.0 - abs(dot(way, hit.normal)), 5.0));
    if (shine > 0.0 && tracedRandom() < shine) {
      origin = at + hit.normal * 1e-3;
      way = reflect(way, hit.normal);
      continue;
    }
    light += through * wheelLampOn(at, hit.normal, hit.albedo);
    through *= hit.albedo;
    origin = at + hit.normal * 1e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

vec2 wheelPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(wheelPass.header[6], wheelPass.header[7]), jittered);
}

float wheelAspect() { return max(wheelPass.header[0], 1e-3); }

// The smoothing's guides of the first surface met through a point of the picture: its normal and a measure of its
// distance (facing), its colour and kind (paint); where nothing is met, far and of no kind.
void wheelGuides(vec2 picturePoint, out vec4 facing, out vec4 paint) {
  const Hit hit = wheelTrace(kEye, wheelEyeWay(picturePoint, wheelAspect()));
  const bool met = hit.t < kNoHit;
  facing = met ? vec4(hit.normal, log(1.0 + hit.t) * 4.0) : vec4(0.0, 0.0, 0.0, 100.0);
  paint = met ? vec4(hit.albedo, hit.kind / 8.0) : vec4(0.0);
}
