// A pot as the Potter's Wheel describes it: sixteen values in metres (height, belly, lip, wall; three rings'
// heights; the slump's height; three rings' depths; the slump; shoulder; base), turned about the y axis. Its
// outer radius at a height, and the line's first meeting with it found by steps its steepest slope allows.
#ifndef WHEEL_POT_GLSL
#define WHEEL_POT_GLSL

struct Pot {
  vec4 a;  // height, belly, lip, wall
  vec4 b;  // rings' heights, slump height
  vec4 c;  // rings' depths, slump
  vec4 d;  // shoulder, base, 0, 0
};

// The radius of the upright column round the pot's axis that holds every pot the clay can take.
const float kPotReach = 0.24;

float potBump(float x) { return exp(-x * x); }

float potHeight(Pot pot) { return max(pot.a.x, 0.0001); }

// How far the slumped clay's axis leans at height y.
float potLean(Pot pot, float y) {
  const float t = clamp(y / potHeight(pot), 0.0, 1.0);
  return pot.c.w * 0.4 * t * t * potHeight(pot);
}

float potRadius(Pot pot, float y) {
  const float h = potHeight(pot);
  y = clamp(y, 0.0, h);
  const float t = y / h;
  const float base = pot.d.y > 0.0 ? pot.d.y : 0.072;
  float r = base - 0.01 * t + pot.a.y * potBump((t - 0.34) / 0.24) + pot.d.x * potBump((t - 0.68) / 0.2) +
            pot.a.z * potBump((t - 1.0) / 0.17) + pot.b.w * potBump(t / 0.35);
  for (int k = 0; k < 3; ++k) r -= pot.c[k] * potBump((y - pot.b[k]) / 0.011);
  return max(pot.a.w + 0.018, r);
}

// The first meeting of the line origin + way t (in the pot's own frame, its foot at the origin) with the pot,
// beyond `near`; the hit's distance or a negative number, and its normal. `march` bounds the step.
float potMeet(Pot pot, vec3 origin, vec3 way, float march, out vec3 normal, out bool inside) {
  normal = vec3(0.0, 1.0, 0.0);
  inside = false;
  const float h = potHeight(pot);
  // The cylinder that holds the pot: where the line is inside it.
  const vec2 o = origin.xz, w = way.xz;
  const float a = dot(w, w), b = dot(o, w), c = dot(o, o) - kPotReach * kPotReach;
  const float disc = b * b - a * c;
  if (disc <= 0.0 || a < 1e-9) return -1.0;
  float t = max((-b - sqrt(disc)) / a, 0.0);
  const float leave = (-b + sqrt(disc)) / a;
  if (leave <= 0.0) return -1.0;
  // The top: a line from above meets the rim's plane first.
  if (way.y < 0.0 && origin.y > h) t = max(t, (h - origin.y) / way.y);
  for (int i = 0; i < 64 && t < leave; ++i) {
    const vec3 p = origin + way * t;
    if (p.y < -0.001 || (p.y > h + 0.0005 && way.y >= 0.0)) return -1.0;
    const float lean = potLean(pot, p.y);
    const float across = length(vec2(p.x - lean, p.z));
    if (p.y >= h - 0.0005 && p.y <= h + 0.0005) {
      const float rim = potRadius(pot, h);
      if (across < rim) {
        inside = across < rim - pot.a.w;
        normal = vec3(0.0, 1.0, 0.0);
        return t;
      }
    }
    const float gap = across - potRadius(pot, p.y);
    if (gap < 0.0004) {
      const float e = 0.002;
      const float slope = (potRadius(pot, p.y + e) - potRadius(pot, p.y - e)) / (2.0 * e);
      const vec2 out2 = across > 1e-6 ? vec2(p.x - lean, p.z) / across : vec2(1.0, 0.0);
      normal = normalize(vec3(out2.x, -slope, out2.y));
      return t;
    }
    float stepLength = gap * march;
    if (p.y > h && way.y < 0.0) stepLength = max(stepLength, (p.y - h) / -way.y);
    t += max(stepLength, 0.0005);
  }
  return -1.0;
}

// One packed glaze band: red, green and blue in 31 steps, the cover in 255.
vec4 potGlaze(float packed) {
  const float v = max(packed, 0.0);
  const float red = floor(v / 262144.0), green = floor(mod(v, 262144.0) / 8192.0);
  const float blue = floor(mod(v, 8192.0) / 256.0), cover = mod(v, 256.0);
  return vec4(vec3(red, green, blue) / 31.0, cover / 255.0);
}

#endif
