// The Potter's Wheel's still studio: a plastered room lit by a tall window on the left and a pendant lamp, two
// shelf boards along the back wall with twelve slots of pots, the wheel with its splash pan and a water bucket.
// In metres: x to the right, y up, z out of the back wall toward the eye. The pots on the shelves come from the
// shelf block; the pot on the wheel is drawn by the show pass on the wheel's head.
#include "wheelPot.glsl"

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec3 kEye = vec3(0.24, 0.98, 3.58);
const vec3 kForward = vec3(-0.23417141, -0.17562857, -0.95624);
const vec3 kRight = vec3(0.97129731, 0.0, -0.23786);
const vec3 kUp = vec3(-0.04177654, 0.98445650, -0.17062);
const float kHalfView = 0.36;
const vec3 kWheel = vec3(-0.55, 0.48, 2.1);  // the middle of the wheel's head, where the pot stands
const float kHeadRadius = 0.17;
const vec3 kLamp = vec3(-0.3, 1.9, 1.9);
const float kLampRadius = 0.09;
const vec3 kLampLight = vec3(3.0, 2.3, 1.5);
const vec3 kWindowLight = vec3(2.6, 2.9, 3.3);
const vec3 kClay = vec3(0.5, 0.34, 0.24);

// kind: 0 nothing, 1 floor, 2 wall, 3 wood, 4 a pot, 5 the wheel, 6 the window, 7 the lamp, 8 inside a pot.
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float kind;
  float glazed;
};

vec3 wheelEyeWay(vec2 point, float aspect) {
  return normalize(kForward + kRight * (point.x - 0.5) * 2.0 * kHalfView * aspect +
                   kUp * (0.5 - point.y) * 2.0 * kHalfView);
}

void wheelBox(vec3 origin, vec3 way, vec3 low, vec3 high, inout Hit hit, float kind, vec3 albedo) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter > 1e-4 && enter < leave && enter < hit.t) {
    hit = Hit(enter, -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz), albedo, kind, 0.0);
  }
}

bool wheelBoxCrossed(vec3 origin, vec3 way, vec3 low, vec3 high, float before) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  return leave > max(enter, 0.0) && enter < before;
}

// An upright cylinder about (centre.x, centre.z) from y0 to y1.
void wheelCylinder(vec3 origin, vec3 way, vec3 centre, float radius, float y0, float y1, inout Hit hit, float kind,
                   vec3 albedo) {
  const vec2 o = origin.xz - centre.xz, w = way.xz;
  const float a = dot(w, w);
  if (a > 1e-9) {
    const float b = dot(o, w), c = dot(o, o) - radius * radius, disc = b * b - a * c;
    if (disc > 0.0) {
      const float t = (-b - sqrt(disc)) / a;
      const float y = origin.y + way.y * t;
      if (t > 1e-4 && t < hit.t && y >= y0 && y <= y1) {
        hit = Hit(t, vec3((o + w * t) / radius, 0.0).xzy, albedo, kind, 0.0);
      }
    }
  }
  if (abs(way.y) > 1e-6) {
    const float top = way.y < 0.0 ? y1 : y0;
    const float t = (top - origin.y) / way.y;
    const vec2 p = o + w * t;
    if (t > 1e-4 && t < hit.t && dot(p, p) <= radius * radius) {
      hit = Hit(t, vec3(0.0, way.y < 0.0 ? 1.0 : -1.0, 0.0), albedo, kind, 0.0);
    }
  }
}

float wheelHash(float n) { return fract(sin(n * 12.9898 + 4.1414) * 43758.5453); }

