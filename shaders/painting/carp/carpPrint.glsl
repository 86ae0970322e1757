// The carp print, a woodblock view over a town by a river: a graded blue sky over a far snow mountain, the town's
// roofs above a green bank, the river with a low bridge and a road on the right, and in front a great black carp
// on its pole filling with the wind. Everything that moves is read from the scene block the processor writes
// each frame; everything else is drawn from the picture place alone, so the still layers can be kept.
//
// The picture is built in layers, back to front, and the kept print holds the still ones:
//   stage 1: the sky, the mountain, the far poles and the town, with the land above the river;
//   stage 2: stage 1 and the river, the bridge and the road;
//   stage 3: stage 2 and the front pole and the title cartouche (the whole still print).
// Between them move the far streamers (before the town), the town's streamers, banners and clumps (before the
// river), the boat and the walkers (before the front pole) and the great carp (last). The paper's tone and grain
// multiply the finished colour, so they are applied once, when a pixel reaches the screen.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "valueNoise.glsl"

layout(std430, set = 0, binding = 16) readonly buffer CarpFrame { vec4 frame; } carpFrame;
layout(std430, set = 0, binding = 17) readonly buffer CarpScene { float v[]; } scene;

const int kChainFloats = 83;
const int kBannerBase = 498;
const int kBannerFloats = 124;
const int kWalkerCount = 1118;
const int kWalkerBase = 1122;
const int kLeanBase = 2082;
const int kBoatBase = 2094;
const float kChainScale[6] = float[6](0.1278, 0.1846, 0.213, 0.2698, 1.42, 0.16);
const float kClumpX[9] = float[9](-1.52, -1.3, -1.08, -0.86, -0.62, -0.4, -0.18, 0.04, 0.2);

// A pixel's picture place: halfWidth picture heights from the middle, y up.
vec2 carpPlace(vec2 pixel) {
  const vec2 size = carpFrame.frame.xy;
  return vec2(pixel.x - 0.5 * size.x, 0.5 * size.y - pixel.y) / (0.5 * size.y);
}

float carpPixel() { return 2.0 / max(carpFrame.frame.y, 1.0); }

float carpSmooth(float t) {
  t = clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Paints `ink` of coverage `a` over `base`.
vec3 over(vec3 base, vec3 ink, float a) { return mix(base, ink, clamp(a, 0.0, 1.0)); }

// Coverage of a signed distance (inside below 0), soft over one pixel.
float cover(float d) { return clamp(0.5 - d / carpPixel(), 0.0, 1.0); }

float segmentDistance(vec2 p, vec2 a, vec2 b) {
  const vec2 ab = b - a;
  const float h = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-12), 0.0, 1.0);
  return length(p - a - h * ab);
}

// ---- The bank, the river and the road: shapes the processor's tiles agree with -------------------------------

// The top of the river's far bank at x, where the green slope meets the water.
float carpBank(float x) {
  const float m = clamp((x - 0.3) / -1.9, 0.0, 1.0);
  const float d = -0.46 - 0.22 * m * m * (3.0 - 2.0 * m) + 0.012 * sin(7.0 * x);
  const float c0 = carpSmooth((x - 0.2) / 0.07), c1 = carpSmooth((x - 0.33) / 0.05);
  return d + c0 * (1.0 - c1) * (max(d, -0.442) - d);
}

float waterTop(float x) { return x < 0.3 ? carpBank(x) : -0.442; }

// The road's size (its width is 3.17 of it) and middle at height y, as the walkers' way is laid.
vec2 roadAt(float y) {
  const float c = max(0.0, (-0.43 - y) / 0.57);
  const float s = min(0.36, 0.04 + 0.26 * pow(c, 1.6));
  return vec2(s, 1.275 + 0.125 * carpSmooth((y + 1.0) / 0.57));
}

float roadLeft(float y) {
  const vec2 r = roadAt(y);
  return r.y - 1.75 * r.x;
}

float fract1(float v) { return v - floor(v); }

float clumpHash(int k, float c1, float c2) {
  const float g = fract1(123.34 * float(k));
  const float q = g * (g + 45.32) + c1;
  return fract1((g + q) * (q + c2));
}

// ---- The back: sky, mountain, far poles ---------------------------------------------------------------------

vec3 sky(vec2 p) {
  const vec3 prussian = vec3(0.06, 0.16, 0.36), pale = vec3(0.92, 0.90, 0.80), blush = vec3(0.96, 0.78, 0.62);
  vec3 c = mix(pale, prussian, carpSmooth((p.y - 0.25) / 0.7));
  c = mix(c, blush, 0.55 * exp(-pow((p.y - 0.02) / 0.12, 2.0)));
  // Two long bands of cloud, graded as the block printer wiped them.
  const float band = exp(-pow((p.y - 0.16 - 0.03 * sin(1.3 * p.x)) / 0.025, 2.0)) *
                     carpSmooth((0.9 - abs(p.x + 0.5)) / 0.6);
  const float band2 = exp(-pow((p.y - 0.42 - 0.02 * sin(2.1 * p.x + 1.0)) / 0.018, 2.0)) *
                      carpSmooth((0.7 - abs(p.x - 0.9)) / 0.5);
  c = mix(c, vec3(0.97, 0.93, 0.86), 0.7 * band + 0.35 * band2);
  return c;
}

vec3 mountain(vec3 c, vec2 p) {
  // The far snow mountain: steep near its flat summit, its slopes spreading wide toward the town.
  const vec2 peak = vec2(-1.18, 0.24);
  const float dx = abs(p.x - peak.x);
  const float top = min(peak.y - 0.4 * (1.0 - exp(-2.4 * dx)), peak.y - 0.012);
  const float inside = cover(p.y - top);
  if (inside <= 0.0) return c;
  const float snowLine = peak.y - 0.1 - 0.025 * abs(sin(29.0 * p.x)) * carpSmooth(1.0 - dx / 0.3);
  vec3 hill = mix(vec3(0.55, 0.62, 0.72), vec3(0.40, 0.50, 0.66), carpSmooth((snowLine - p.y) / 0.2));
  hill = mix(hill, vec3(0.98, 0.97, 0.94), carpSmooth((p.y - snowLine) / 0.01));
  return over(c, mix(hill, c, 0.25), inside);
}

// A thin pole from its foot to its top with a gilt ball, `width` in picture places.
vec3 pole(vec3 c, vec2 p, vec2 foot, vec2 top, float width) {
  const float d = segmentDistance(p, foot, top) - width;
  c = over(c, vec3(0.30, 0.22, 0.16), cover(d));
  return over(c, vec3(0.85, 0.65, 0.25), cover(length(p - top - vec2(0.0, width * 1.5)) - width * 2.2));
}

vec3 chainPole(vec3 c, vec2 p, int chain) {
  const int at = chain * kChainFloats;
  const vec2 foot = vec2(scene.v[at], scene.v[at + 1]), top = vec2(scene.v[at + 2], scene.v[at + 3]);
  return pole(c, p, foot, top, 0.0025 + 0.004 * scene.v[at + 4]);
}

// ---- The town and the land above the river ------------------------------------------------------------------

// One row of houses: roofs of grey tile over white walls, now and then a dark tree; `far` hazes it.
vec3 houses(vec3 c, vec2 p, float base, float height, float cell, float seed, float far) {
  const float k = floor(p.x / cell + seed);
  const float f = fract(p.x / cell + seed);
  const float r = hash12(vec2(k, seed));
  const float h = height * (0.7 + 0.5 * r);
  const float eaves = base + h * 0.55;
  const float ridge = base + h;
  const float roofTop = mix(eaves, ridge, carpSmooth(1.0 - abs(f - 0.5) * 2.0 * (0.8 + 0.3 * r)));
  const bool tree = r > 0.86;
  const vec3 haze = vec3(0.86, 0.86, 0.84);
  if (tree) {
    const float crown = length(vec2((f - 0.5) * cell, (p.y - base - h * 0.65) * 1.3)) - h * 0.7;
    const vec3 green = mix(vec3(0.10, 0.22, 0.15), vec3(0.2, 0.34, 0.22), valueNoise(p * 180.0));
    return over(c, mix(green, haze, 0.6 * far), cover(crown) * step(base, p.y));
  }
  if (p.y < base || p.y > roofTop + carpPixel()) return c;
  vec3 wall = mix(vec3(0.90, 0.87, 0.78), vec3(0.78, 0.72, 0.60), step(0.6, r));
  const float window = step(0.3, f) * step(f, 0.42) * step(base + h * 0.2, p.y) * step(p.y, base + h * 0.38);
  wall = mix(wall, vec3(0.25, 0.22, 0.20), window * step(0.4, r));
  const float tiles = 0.5 + 0.5 * sin((p.y - base) / h * 40.0);
  vec3 roof = mix(vec3(0.26, 0.30, 0.36), vec3(0.38, 0.42, 0.48), 0.35 * tiles);
  const float edge = step(abs(f - 0.5), 0.47);
  vec3 house = p.y > eaves ? roof : mix(wall, roof, step(eaves - h * 0.06, p.y));
  house = mix(house, vec3(0.18, 0.18, 0.2), (1.0 - edge) * step(eaves, p.y));
  return over(c, mix(house, haze, far), cover(p.y - roofTop));
}

vec3 town(vec3 c, vec2 p) {
  if (p.y > 0.02) return c;
  c = houses(c, p, -0.11 + 0.02 * sin(1.7 * p.x), 0.045, 0.06, 3.0, 0.55);
  c = houses(c, p, -0.2 + 0.02 * sin(1.3 * p.x + 1.0), 0.06, 0.085, 11.0, 0.32);
  // The green bluff falls from under the nearest houses to the water.
  const float slopeTop = -0.3 + 0.03 * sin(2.3 * p.x) + 0.015 * sin(7.1 * p.x);
  if (p.y < slopeTop) {
    const float t = carpSmooth((slopeTop - p.y) / max(slopeTop - carpBank(p.x), 0.05));
    vec3 grass = mix(vec3(0.36, 0.55, 0.30), vec3(0.20, 0.40, 0.24), t);
    grass *= 0.9 + 0.2 * valueNoise(vec2(p.x * 60.0, p.y * 240.0));
    c = over(c, grass, cover(p.y - slopeTop));
  }
  c = houses(c, p, -0.33 + 0.025 * sin(1.1 * p.x + 2.0), 0.08, 0.12, 23.0, 0.12);
  return c;
}

vec3 bannerPoles(vec3 c, vec2 p) {
  for (int b = 0; b < 5; ++b) {
    const int at = kBannerBase + b * kBannerFloats;
    const vec2 foot = vec2(scene.v[at], scene.v[at + 1]);
    const float s = scene.v[at + 2];
    if (abs(p.x - foot.x + 0.1 * s) > 0.14 * s || p.y < foot.y - 0.01 || p.y > foot.y + 1.12 * s) continue;
    c = over(c, vec3(0.32, 0.24, 0.18), cover(segmentDistance(p, foot, foot + vec2(0.0, 1.06 * s)) - 0.012 * s));
    c = over(c, vec3(0.32, 0.24, 0.18),
             cover(segmentDistance(p, foot + vec2(0.0, s), foot + vec2(-0.21 * s, s)) - 0.008 * s));
  }
  return c;
}

// ---- The river, the bridge and the road ---------------------------------------------------------------------

vec3 river(vec3 c, vec2 p) {
  const float top = waterTop(p.x);
  if (p.y > top + carpPixel()) return c;
  const float depth = clamp((top - p.y) / 0.5, 0.0, 1.0);
  vec3 water = mix(vec3(0.42, 0.62, 0.72), vec3(0.12, 0.30, 0.50), carpSmooth(depth));
  // The printer's wave lines: long, thin and paler, closer together in the distance.
  const float spacing = mix(0.012, 0.05, depth);
  const float wave = p.y / spacing + 0.6 * sin(p.x * 9.0 / (0.3 + depth) + p.y * 30.0);
  const float line = smoothstep(0.12, 0.0, abs(fract(wave) - 0.5) - 0.38) * (0.5 + 0.5 * valueNoise(p * vec2(8, 40)));
  water = mix(water, vec3(0.85, 0.92, 0.95), 0.35 * line * (1.0 - 0.5 * depth));
  water = mix(water, vec3(0.30, 0.45, 0.35), 0.5 * carpSmooth(1.0 - (top - p.y) / 0.02));
  return over(c, water, cover(p.y - top));
}

vec3 bridge(vec3 c, vec2 p) {
  if (p.x < 0.26 || p.x > 1.36 || p.y < -0.47 || p.y > -0.38) return c;
  const float q = (p.x - 0.84) / 0.54;
  const float deck = 0.022 * (1.0 - q * q) - 0.43;
  const vec3 wood = vec3(0.42, 0.30, 0.20);
  c = over(c, wood * 0.8, cover(abs(p.y - deck + 0.006) - 0.007));
  c = over(c, wood, cover(abs(p.y - deck - 0.022) - 0.0025));
  const float post = abs(fract(p.x / 0.06) - 0.5) * 0.06;
  c = over(c, wood, cover(max(post - 0.0025, abs(p.y - deck - 0.011) - 0.011)));
  const float pier = abs(fract(p.x / 0.14 + 0.5) - 0.5) * 0.14;
  return over(c, wood * 0.6, cover(max(pier - 0.004, abs(p.y - deck + 0.03) - 0.025)));
}

vec3 road(vec3 c, vec2 p) {
  if (p.y > -0.42 || p.x < 0.7) return c;
  const vec2 r = roadAt(p.y);
  const float left = r.y - 1.75 * r.x, wall = left - 0.3 * r.x;
  if (p.x < wall - carpPixel()) return c;
  // A stone wall faces the river, then the road of packed earth, then grass to the picture's edge.
  const float u = (p.x - left) / (3.5 * r.x);
  vec3 earth = mix(vec3(0.82, 0.72, 0.55), vec3(0.74, 0.62, 0.46), valueNoise(vec2(u * 20.0, p.y / r.x * 6.0)));
  earth = mix(earth, vec3(0.55, 0.68, 0.38), carpSmooth((u - 1.0) / 0.05));
  const vec2 stone = vec2((p.x - wall) / (0.3 * r.x) * 2.0, p.y / (0.1 * r.x));
  const vec2 cell = fract(stone + vec2(0.5 * floor(stone.y), 0.0));
  const float shade = hash12(floor(stone + vec2(0.5 * floor(stone.y), 0.0)));
  vec3 stones = mix(vec3(0.55, 0.55, 0.52), vec3(0.68, 0.66, 0.6), shade);
  stones *= 1.0 - 0.4 * smoothstep(0.42, 0.5, max(abs(cell.x - 0.5), abs(cell.y - 0.5)));
  c = over(c, stones, cover(wall - p.x));
  return over(c, earth, cover(left - p.x));
}

// ---- The front: the great carp's pole and the title -----------------------------------------------------------

vec3 frontPole(vec3 c, vec2 p) {
  const int at = 4 * kChainFloats;
  const vec2 foot = vec2(scene.v[at], scene.v[at + 1]), top = vec2(scene.v[at + 2], scene.v[at + 3]);
  if (abs(p.x - foot.x) > 0.09 || p.y > top.y + 0.1) return c;
  const float across = (p.x - foot.x) / 0.011;
  vec3 wood = mix(vec3(0.45, 0.33, 0.22), vec3(0.22, 0.15, 0.10), carpSmooth(abs(across)));
  c = over(c, wood, cover(segmentDistance(p, foot, top) - 0.011));
  // The spoked wheel that turns at the pole's top.
  const vec2 q = p - top - vec2(0.0, 0.04);
  const float angle = atan(q.y, q.x);
  const float spokes = abs(fract(angle * 8.0 / 6.2831853) - 0.5);
  c = over(c, vec3(0.85, 0.62, 0.22), cover(length(q) - 0.045) * step(0.3, spokes) * step(0.012, length(q)));
  return over(c, vec3(0.9, 0.75, 0.35), cover(length(q) - 0.012));
}

vec3 cartouche(vec3 c, vec2 p) {
  const float aspect = carpFrame.frame.x / max(carpFrame.frame.y, 1.0);
  const vec2 centre = vec2(aspect - 0.14, 0.72);
  const vec2 d = abs(p - centre) - vec2(0.045, 0.2);
  if (max(d.x, d.y) > 0.02) return c;
  c = over(c, vec3(0.72, 0.16, 0.12), cover(max(d.x, d.y)));
  c = over(c, vec3(0.93, 0.88, 0.76), cover(max(d.x, d.y) + 0.008));
  // Brush marks in a column, standing for the print's title.
  const float y = (p.y - centre.y) / 0.045;
  const float mark = step(abs(fract(y) - 0.5), 0.3) * step(abs(p.x - centre.x), 0.022 + 0.008 * sin(floor(y) * 3.1));
  return over(c, vec3(0.15, 0.12, 0.12), mark * step(abs(y), 3.6) * (0.6 + 0.4 * hash12(floor(p * 200.0))));
}

// ---- The moving things --------------------------------------------------------------------------------------

// A carp's halfWidth width along its body, in body thicknesses, as the processor's tiles measure it.
float carpProfile(float t) {
  if (t < 0.88) return 0.125 + 0.07 * carpSmooth(t / 0.28) - 0.14 * carpSmooth((t - 0.3) / 0.58);
  return 0.055 + 0.11 * pow(carpSmooth((t - 0.88) / 0.12), 0.7);
}

// The carp's colours, back and belly: red, blue, black, red and the great black one.
void carpColours(int chain, out vec3 back, out vec3 belly) {
  if (chain == 1) {
    back = vec3(0.10, 0.24, 0.55);
    belly = vec3(0.62, 0.76, 0.90);
  } else if (chain == 2 || chain == 4) {
    back = vec3(0.03, 0.035, 0.06);
    belly = vec3(0.30, 0.36, 0.48);
  } else {
    back = vec3(0.75, 0.12, 0.08);
    belly = vec3(0.98, 0.68, 0.50);
  }
}

// How far across, in half widths, a carp reaches: its body, its forked tail and its breast fin lie within it.
const float kCarpReach = 1.8;
// The widest a carp's half width grows along its body (carpProfile's most, 0.195, rounded up), in thicknesses.
const float kCarpWidest = 0.2;

// Where on its body a place is: along (0 the mouth, 1 the tail), across (-1 belly to 1 back) and its fill;
// across is 9 when the place lies beyond kCarpReach of every segment.
vec3 carpBodyPlace(vec2 p, int chain) {
  const int at = chain * kChainFloats;
  const float thickness = scene.v[at + 4];
  const vec2 mouth = vec2(scene.v[at + 8], scene.v[at + 33]);
  // Only a segment the place lies within kCarpReach of can shape it, so the nearest is sought below that.
  float best = kCarpReach;
  vec3 place = vec3(0.0, 9.0, 0.0);
  // The body in three runs of eight segments: a run whose circle (about its chord's middle, half its length
  // across, and the body's width) misses the place cannot hold it, so most of the picture skips the segments.
  // The first two runs also hold the breast fin.
  const float reach = 0.22 * kChainScale[chain] + 0.2 * thickness + carpPixel();
  [[dont_unroll]] for (int i = 0; i < 24; ++i) {
    if (i % 8 == 0) {
      const vec2 from = vec2(scene.v[at + 8 + i], scene.v[at + 33 + i]);
      const vec2 to = vec2(scene.v[at + 16 + i], scene.v[at + 41 + i]);
      if (length(p - 0.5 * (from + to)) > reach + (i < 16 ? 0.16 * thickness : 0.0)) {
        i += 7;
        continue;
      }
    }
    const vec2 a = vec2(scene.v[at + 8 + i], scene.v[at + 33 + i]);
    const vec2 b = vec2(scene.v[at + 9 + i], scene.v[at + 34 + i]);
    const vec2 ab = b - a;
    const float along = dot(p - a, ab) / max(dot(ab, ab), 1e-12);
    // The tail widens faster than its segments bend: only the segment a place lies beside shapes it there, so
    // the fin ends square instead of in the discs of its joints. A place on the outside of a bend, past the end
    // of one segment and before the start of the next, lies beside neither: the joint between them shapes it.
    if (i >= 20 && along > 1.0) {
      const vec2 next = vec2(scene.v[at + 10 + min(i, 22)], scene.v[at + 35 + min(i, 22)]);
      if (i == 23 || dot(p - b, next - b) >= 0.0) continue;
    }
    if (i > 20 && along < 0.0) continue;
    const float h = clamp(along, 0.0, 1.0);
    const vec2 off = p - a - h * ab;
    // No half width is wider than kCarpWidest thicknesses, so a segment this far off cannot come nearer than
    // the best so far, and its fill and width need not be read.
    if (length(off) >= best * max(kCarpWidest * thickness, 1e-5)) continue;
    const float t = (float(i) + h) / 24.0;
    const float fill = clamp(mix(scene.v[at + 58 + i], scene.v[at + 59 + i], h), 0.0, 1.0);
    const float swell = t < 0.88 ? 0.55 + 0.45 * fill : 1.0;
    const float halfWidth = max(carpProfile(t) * thickness * swell, 1e-5);
    const float across = length(off) / halfWidth;
    if (across < best) {
      best = across;
      const float side = ab.x * off.y - ab.y * off.x;
      place = vec3(t, side < 0.0 ? across : -across, fill);
    }
  }
  // Seen from below the wind blows them leftwards; the side toward the sky is the back.
  const vec2 tail = vec2(scene.v[at + 32], scene.v[at + 57]);
  if (tail.x > mouth.x) place.y = -place.y;
  return place;
}

vec3 carpSkin(int chain, vec3 place, float shade) {
  vec3 back, belly;
  carpColours(chain, back, belly);
  const float t = place.x, v = place.y;
  const float roundness = sqrt(max(0.0, 1.0 - v * v));
  vec3 c = mix(belly, back, carpSmooth(0.5 + 0.7 * v));
  c *= 0.65 + 0.35 * mix(0.6, roundness, place.z);
  // Scales over the middle of the body, smaller toward the tail.
  const vec2 q = vec2(t * 30.0, v * 2.4 + 0.5 * mod(floor(t * 30.0), 2.0));
  const vec2 cell = fract(q) - vec2(0.0, 0.5);
  const float arc = abs(length(cell * vec2(1.0, 0.8)) - 0.55);
  const float scales = smoothstep(0.09, 0.0, arc) * carpSmooth((t - 0.24) / 0.05) * carpSmooth((0.86 - t) / 0.05);
  c = mix(c, mix(back, vec3(0.95, 0.92, 0.85), 0.45), 0.55 * scales);
  // An empty body hangs in folds.
  c *= 1.0 - 0.25 * (1.0 - place.z) * (0.5 + 0.5 * sin(t * 90.0));
  // The head: a white hoop at the mouth, the gill's curve and the big eye.
  c = mix(c, vec3(0.95, 0.93, 0.88), step(t, 0.025));
  c = mix(c, back * 0.5, smoothstep(0.012, 0.0, abs(t - 0.19 - 0.03 * (1.0 - v * v))) * 0.8);
  const vec2 eye = vec2((t - 0.1) * 5.5, v - 0.25);
  const float e = length(eye);
  c = mix(c, vec3(0.96, 0.95, 0.9), step(e, 0.33));
  c = mix(c, vec3(0.85, 0.6, 0.2), step(e, 0.24));
  c = mix(c, vec3(0.03), step(e, 0.15));
  // The tail fin in stripes.
  c = mix(c, mix(back, belly, 0.5 + 0.5 * sin(v * 14.0)), carpSmooth((t - 0.9) / 0.04));
  c *= 0.75 + 0.25 * carpSmooth((1.0 - abs(v)) / 0.25);
  return mix(vec3(0.85, 0.85, 0.84), c, shade);
}

// How far past the body's edge, in half widths, the breast fin reaches at a place along the body.
float breastFin(float t) { return t > 0.2 && t < 0.36 ? 0.7 * sin(3.14159265 * (t - 0.2) / 0.16) : 0.0; }

vec3 carp(vec3 c, vec2 p, int chain) {
  const vec3 place = carpBodyPlace(p, chain);
  if (abs(place.y) > kCarpReach) return c;
  const int at = chain * kChainFloats;
  const float halfWidth = carpProfile(place.x) * scene.v[at + 4];
  const float swell = place.x < 0.88 ? 0.55 + 0.45 * place.z : 1.0;
  // The tail fin is forked: a notch opens from the middle of its end.
  const float notch = 0.85 * carpSmooth((place.x - 0.92) / 0.08);
  const float body = max(abs(place.y) - 1.0, notch - abs(place.y)) * halfWidth * swell;
  c = over(c, carpSkin(chain, place, scene.v[at + 5]), cover(body));
  // The breast fin flaps out from the belly behind the gill, a paler cloth with its rays.
  const float reach = breastFin(place.x);
  if (place.y > -1.0 || reach <= 0.0) return c;
  vec3 back, belly;
  carpColours(chain, back, belly);
  const float rays = 0.5 + 0.5 * sin((place.x - 0.2) * 160.0 + place.y * 3.0);
  const vec3 fin = mix(mix(belly, back, 0.35), belly * 0.7, 0.4 * rays);
  const float finEdge = (-place.y - 1.0 - reach) * halfWidth * swell;
  return over(c, mix(vec3(0.85, 0.85, 0.84), fin, scene.v[at + 5]), cover(finEdge) * (1.0 - cover(body)));
}

// The plain streamer: five long stripes of cloth.
vec3 plainStreamer(vec3 c, vec2 p) {
  const int at = 5 * kChainFloats;
  const float halfWidth = 0.08625 * scene.v[at + 4];
  const vec2 mouth = vec2(scene.v[at + 8], scene.v[at + 33]);
  if (length(p - mouth) > kChainScale[5] * 1.2 + halfWidth) return c;
  float best = 9.0, across = 0.0, along = 0.0;
  [[dont_unroll]] for (int i = 0; i < 24; ++i) {
    const vec2 a = vec2(scene.v[at + 8 + i], scene.v[at + 33 + i]);
    const vec2 b = vec2(scene.v[at + 9 + i], scene.v[at + 34 + i]);
    const vec2 ab = b - a;
    const float h = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-12), 0.0, 1.0);
    const vec2 off = p - a - h * ab;
    const float d = length(off);
    if (d < best) {
      best = d;
      across = (ab.x * off.y - ab.y * off.x) / max(length(ab), 1e-9);
      along = (float(i) + h) / 24.0;
    }
  }
  const float width = halfWidth * (1.0 - 0.35 * along);
  const int stripe = clamp(int((across / width * 0.5 + 0.5) * 5.0), 0, 4);
  const vec3 colours[5] = vec3[5](vec3(0.12, 0.25, 0.6), vec3(0.95, 0.93, 0.88), vec3(0.8, 0.15, 0.1),
                                  vec3(0.92, 0.75, 0.2), vec3(0.1, 0.1, 0.12));
  const vec3 cloth = colours[stripe] * (0.85 + 0.15 * sin(along * 40.0));
  return over(c, cloth, cover(best - width));
}

// The inverse of a bilinear patch a, b, c, d (corners at (0,0), (1,0), (1,1), (0,1)); negative off it.
vec2 patchPlace(vec2 p, vec2 a, vec2 b, vec2 c, vec2 d) {
  const vec2 e = b - a, f = d - a, g = a - b + c - d, h = p - a;
  const float k2 = g.x * f.y - g.y * f.x;
  const float k1 = e.x * f.y - e.y * f.x + h.x * g.y - h.y * g.x;
  const float k0 = h.x * e.y - h.y * e.x;
  float v;
  if (abs(k2) < 1e-9) {
    v = -k0 / k1;
  } else {
    const float w = k1 * k1 - 4.0 * k0 * k2;
    if (w < 0.0) return vec2(-1.0);
    const float s = sqrt(w);
    v = (-k1 - s) / (2.0 * k2);
    if (v < 0.0 || v > 1.0) v = (-k1 + s) / (2.0 * k2);
  }
  const vec2 den = e + g * v;
  const float u = abs(den.x) > abs(den.y) ? (h.x - f.x * v) / den.x : (h.y - f.y * v) / den.y;
  return vec2(u, v);
}

vec2 bannerPoint(int at, int row, int column) {
  const int i = row * 5 + column;
  return vec2(scene.v[at + 4 + i], scene.v[at + 44 + i]);
}

// A tall banner on its pole: white or indigo cloth with a crest, shaded by how it faces.
vec3 banner(vec3 c, vec2 p, int b) {
  const int at = kBannerBase + b * kBannerFloats;
  const vec2 foot = vec2(scene.v[at], scene.v[at + 1]);
  const float s = scene.v[at + 2], design = scene.v[at + 3];
  if (p.x < foot.x - 0.4 * s || p.x > foot.x + 0.1 * s || p.y < foot.y - 0.02 * s || p.y > foot.y + 1.1 * s) return c;
  [[dont_unroll]] for (int r = 0; r < 7; ++r) {
    for (int k = 0; k < 4; ++k) {
      const vec2 uv = patchPlace(p, bannerPoint(at, r, k), bannerPoint(at, r, k + 1), bannerPoint(at, r + 1, k + 1),
                                 bannerPoint(at, r + 1, k));
      if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) continue;
      const vec2 cloth = vec2((float(k) + uv.x) / 4.0, (float(r) + uv.y) / 7.0);
      const int i = r * 5 + k;
      const float facing = mix(mix(scene.v[at + 84 + i], scene.v[at + 85 + i], uv.x),
                               mix(scene.v[at + 89 + i], scene.v[at + 90 + i], uv.x), uv.y);
      const bool indigo = fract(design * 0.37) > 0.5;
      vec3 ground = indigo ? vec3(0.14, 0.2, 0.42) : vec3(0.94, 0.91, 0.84);
      const vec3 ink = indigo ? vec3(0.94, 0.91, 0.84) : vec3(0.7, 0.14, 0.1);
      const float crest = abs(length((cloth - vec2(0.5, 0.22)) * vec2(1.0, 0.55)) - 0.2);
      ground = mix(ground, ink, step(crest, 0.06));
      ground = mix(ground, ink, step(cloth.x, 0.12) * step(0.4, cloth.y));
      return over(c, ground * (0.6 + 0.4 * clamp(facing, 0.0, 1.0)), 1.0);
    }
  }
  return c;
}

// A clump of bushes on the bank, leaning away from the wind.
vec3 clump(vec3 c, vec2 p, int k) {
  const float x = kClumpX[k];
  const float o = x + 0.04 * (clumpHash(k, 21.519945, 0.4699707) - 0.5);
  const float base = carpBank(x) + 0.03 + 0.05 * clumpHash(k, 9.560909, 0.20999146);
  const float a = 0.13 + 0.07 * clumpHash(k, 19.21001, 0.4199829);
  const float f = o + a * (clumpHash(k, 2.2707179, 0.050048828) - 0.6) * 0.125;
  if (abs(p.x - f) > 1.05 * a || p.y < base - 0.01 || p.y > base + 1.3 * a) return c;
  const float lean = scene.v[kLeanBase + k];
  const float up = (p.y - base) / a;
  const vec2 q = vec2(p.x - f - 2.0 * lean * up * a, p.y - base);
  float d = 9.0;
  for (int i = 0; i < 4; ++i) {
    const float fi = float(i);
    const vec2 centre = vec2((fi - 1.5) * 0.28 * a, (0.35 + 0.25 * fract(fi * 0.618 + 0.3)) * a);
    d = min(d, length(q - centre) - (0.26 + 0.05 * fi) * a);
  }
  d += 0.015 * a * (valueNoise(q / a * 18.0) - 0.5) * 4.0;
  const vec3 leaves = mix(vec3(0.10, 0.26, 0.16), vec3(0.3, 0.48, 0.26), carpSmooth(up * 0.9) *
                          (0.6 + 0.4 * valueNoise(q / a * 9.0)));
  c = over(c, leaves, cover(d));
  return over(c, vec3(0.25, 0.18, 0.12), cover(max(abs(q.x) - 0.02 * a, q.y - 0.3 * a)));
}

// The boat on the river, poled from its stern.
vec3 boat(vec3 c, vec2 p) {
  const float roll = scene.v[kBoatBase], heave = scene.v[kBoatBase + 1];
  const vec2 place = vec2(scene.v[kBoatBase + 2], scene.v[kBoatBase + 3] + heave);
  const float size = scene.v[kBoatBase + 4], facing = scene.v[kBoatBase + 5];
  const float lean = scene.v[kBoatBase + 6], reach = scene.v[kBoatBase + 7], lift = scene.v[kBoatBase + 8];
  const float l = 0.4 * size;
  if (abs(p.x - place.x) > 1.2 * l || p.y < place.y - 0.35 * l || p.y > place.y + 0.8 * l) return c;
  if (p.x > roadLeft(p.y) - 0.3 * roadAt(p.y).x) return c;
  // The boat's own frame: x toward the stern, where the boatman stands.
  vec2 q = p - place;
  q = mat2(cos(roll), -sin(roll), sin(roll), cos(roll)) * q;
  q.x *= facing;
  const float hullTop = 0.07 * l + 0.05 * l * pow(abs(q.x) / (0.7 * l), 4.0);
  const float hullBottom = -0.04 * l + 0.1 * l * pow(abs(q.x) / (0.7 * l), 2.0);
  const float hull = max(max(abs(q.x) - 0.7 * l, q.y - hullTop), hullBottom - q.y);
  const float wake = scene.v[kBoatBase + 9];
  c = over(c, vec3(0.85, 0.92, 0.95), wake * cover(abs(p.y - place.y + 0.04 * l) - 0.004) *
                                          step(q.x, 0.85 * l) * step(0.7 * l, q.x));
  c = over(c, mix(vec3(0.32, 0.2, 0.12), vec3(0.5, 0.36, 0.22), step(hullTop - 0.02 * l, q.y)), cover(hull));
  // The boatman: legs, a coat of indigo leaning into the push, a straw hat.
  const vec2 feet = vec2(0.42 * l, hullTop);
  const vec2 hip = feet + vec2(0.0, 0.22 * l);
  const vec2 shoulder = hip + vec2(-0.22 * lean * l * 4.0, 0.2 * l);
  c = over(c, vec3(0.12, 0.12, 0.16), cover(segmentDistance(q, feet, hip) - 0.028 * l));
  c = over(c, vec3(0.14, 0.2, 0.38), cover(segmentDistance(q, hip, shoulder) - 0.05 * l));
  const vec2 head = shoulder + vec2(0.0, 0.07 * l);
  c = over(c, vec3(0.82, 0.66, 0.5), cover(length(q - head) - 0.035 * l));
  const vec2 hat = q - head - vec2(0.0, 0.03 * l);
  c = over(c, vec3(0.78, 0.66, 0.36), cover(max(abs(hat.x) + hat.y * 2.2 - 0.1 * l, -hat.y)));
  // The pole, from his hands down to the river bed behind the boat.
  const vec2 foot = vec2(reach * l, lift * l);
  const vec2 hands = shoulder + vec2(-0.05 * l, -0.02 * l);
  const vec2 topEnd = hands + normalize(hands - foot) * 0.18 * l;
  return over(c, vec3(0.4, 0.3, 0.2), cover(segmentDistance(q, foot, topEnd) - 0.008 * l));
}

// One walker of the road: a figure in a kimono under a straw hat, a child, a palanquin's bearers or a packhorse.
vec3 walker(vec3 c, vec2 p, int i) {
  const int at = kWalkerBase + i * 24;
  const vec2 base = vec2(scene.v[at], scene.v[at + 1]);
  const float s = scene.v[at + 2];
  const float kind = scene.v[at + 4];
  const bool wide = kind > 4.5;
  const float reach = wide ? 1.25 : 0.8;
  if (abs(p.x - base.x) > reach * s || p.y < base.y - 0.1 * s || p.y > base.y + 1.4 * s) return c;
  const float facing = scene.v[at + 3], variant = scene.v[at + 5], fade = scene.v[at + 6];
  const float profile = scene.v[at + 9];
  const vec2 q = vec2((p.x - base.x) * facing, p.y - base.y);
  const vec3 coats[3] = vec3[3](vec3(0.15, 0.22, 0.42), vec3(0.55, 0.28, 0.2), vec3(0.35, 0.38, 0.3));
  const vec3 coat = coats[int(clamp(variant, 0.0, 2.0))];
  const vec3 skin = vec3(0.85, 0.68, 0.52), hatColour = vec3(0.8, 0.68, 0.4);
  const float body = s * (0.07 + 0.05 * profile);
  float ink = 0.0;
  vec3 colour = coat;
  if (kind > 5.5) {
    // A packhorse led by a walker beside it.
    const vec2 back = vec2(0.0, 0.55 * s);
    const float horse = length((q - back) / vec2(0.45 * s, 0.16 * s)) - 1.0;
    const float neck = segmentDistance(q, back + vec2(0.35 * s, 0.05 * s), back + vec2(0.55 * s, 0.3 * s)) - 0.06 * s;
    const float d = min(horse * 0.16 * s, neck);
    colour = over(colour, vec3(0.42, 0.3, 0.2), cover(d));
    ink = max(ink, cover(d));
    for (int k = 0; k < 4; ++k) {
      const vec2 foot = vec2(scene.v[at + 12 + 2 * k] * facing, scene.v[at + 13 + 2 * k]);
      const vec2 hip = vec2((k < 2 ? 0.3 : -0.3) * s, 0.5 * s);
      const float leg = segmentDistance(q, hip, foot) - 0.03 * s;
      colour = over(colour, vec3(0.3, 0.2, 0.14), cover(leg));
      ink = max(ink, cover(leg));
    }
  }
  const float lead = kind > 5.5 ? 0.6 : 0.0;
  const float height = kind > 2.5 && kind < 3.5 ? 0.62 : 1.0;
  for (int k = (kind > 5.5 ? 4 : 0); k < (kind > 5.5 ? 6 : 2); ++k) {
    const vec2 foot = vec2(scene.v[at + 12 + 2 * k] * facing + lead * s, scene.v[at + 13 + 2 * k]);
    const vec2 hip = vec2(lead * s, 0.42 * s * height);
    const float leg = segmentDistance(q, hip, foot) - 0.025 * s;
    colour = over(colour, vec3(0.15, 0.13, 0.12), cover(leg));
    ink = max(ink, cover(leg));
  }
  const vec2 hip = vec2(lead * s, 0.4 * s * height), neck = vec2(lead * s, 0.78 * s * height);
  const float torso = segmentDistance(q, hip, neck) - body * height;
  colour = over(colour, coat, cover(torso));
  ink = max(ink, cover(torso));
  const vec2 head = neck + vec2(0.02 * s, 0.08 * s * height);
  const float face = length(q - head) - 0.06 * s * height;
  colour = over(colour, skin, cover(face));
  ink = max(ink, cover(face));
  const vec2 h = q - head - vec2(0.0, 0.04 * s * height);
  const float hat = max(abs(h.x) + h.y * 2.4 - 0.17 * s * height, -h.y);
  colour = over(colour, hatColour, cover(hat));
  ink = max(ink, cover(hat));
  if (kind > 4.5 && kind < 5.5) {
    // A palanquin between two bearers: its box hangs from a pole on their shoulders.
    const float box = max(abs(q.x - 0.55 * s) - 0.28 * s, abs(q.y - 0.5 * s) - 0.2 * s);
    const float beam = max(abs(q.x - 0.55 * s) - 0.62 * s, abs(q.y - 0.8 * s) - 0.02 * s);
    colour = over(colour, vec3(0.25, 0.16, 0.1), cover(min(box, beam)));
    ink = max(ink, cover(min(box, beam)));
  }
  return over(c, colour, ink * clamp(fade, 0.0, 1.0));
}

vec3 walkers(vec3 c, vec2 p) {
  const int n = int(clamp(scene.v[kWalkerCount], 0.0, 40.0));
  [[dont_unroll]] for (int i = 0; i < n; ++i) c = walker(c, p, i);
  return c;
}

// ---- The layers ---------------------------------------------------------------------------------------------

vec3 stillBack(vec2 p) {
  vec3 c = mountain(sky(p), p);
  c = chainPole(c, p, 0);
  return chainPole(c, p, 1);
}

vec3 stillTown(vec3 c, vec2 p) {
  c = town(c, p);
  c = chainPole(c, p, 2);
  c = chainPole(c, p, 3);
  return bannerPoles(c, p);
}

vec3 stillRoad(vec3 c, vec2 p) { return road(bridge(river(c, p), p), p); }

vec3 stillPrint(vec3 c, vec2 p) { return cartouche(frontPole(c, p), p); }

vec3 movingFar(vec3 c, vec2 p) { return carp(carp(c, p, 0), p, 1); }

vec3 movingTown(vec3 c, vec2 p) {
  c = carp(c, p, 2);
  c = carp(c, p, 3);
  c = plainStreamer(c, p);
  [[dont_unroll]] for (int b = 0; b < 5; ++b) c = banner(c, p, b);
  [[dont_unroll]] for (int k = 0; k < 9; ++k) c = clump(c, p, k);
  return c;
}

vec3 movingRoad(vec3 c, vec2 p) { return walkers(boat(c, p), p); }

vec3 movingFront(vec3 c, vec2 p) { return carp(c, p, 4); }

// The still print up to `stage` (1 to 3), without anything that moves.
vec3 keptStage(vec2 p, int stage) {
  vec3 c = stillTown(stillBack(p), p);
  if (stage >= 2) c = stillRoad(c, p);
  if (stage >= 3) c = stillPrint(c, p);
  return c;
}

// The picture from a stage's colour `behind` (stage 0: nothing behind), with everything in front of it.
vec3 fromStage(vec3 behind, vec2 p, int stage) {
  vec3 c = behind;
  if (stage == 0) c = stillTown(movingFar(stillBack(p), p), p);
  if (stage <= 1) c = stillRoad(movingTown(c, p), p);
  if (stage <= 2) c = stillPrint(movingRoad(c, p), p);
  return movingFront(c, p);
}

// The paper the print is pulled on: a warm tone, its fibres, and the edges a little worn.
vec3 onPaper(vec3 c, vec2 pixel) {
  const vec2 p = carpPlace(pixel);
  const float fibre = valueNoise(pixel * vec2(0.9, 0.12)) * 0.5 + valueNoise(pixel * 0.35) * 0.5;
  const float aspect = carpFrame.frame.x / max(carpFrame.frame.y, 1.0);
  const float rim = carpSmooth((1.0 - max(abs(p.x) / aspect, abs(p.y))) / 0.04);
  return c * vec3(1.0, 0.97, 0.9) * (0.93 + 0.07 * fibre) * (0.88 + 0.12 * rim);
}
