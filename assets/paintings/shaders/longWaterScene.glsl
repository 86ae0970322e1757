// The Long Water: a manor's garden on a summer morning. A long still basin in a stone kerb runs from the eye to
// the house, its fountain on a small round island at its middle; gravel walks on both sides, a rank of clipped
// yews along each, clipped hedges behind them; two swans on the water, an urn and a bench by the kerb. The low
// sun comes from ahead and to the left, and the morning mist thickens with the distance until the house is a
// pale shape in it.
#include "paintingShapes.glsl"

const int longWaterBasin = 0, longWaterJet = 1, longWaterHouse = 2, longWaterUrn = 3, longWaterBench = 5;
const float longWaterKerb = 0.2, longWaterLawn = 0.15;

// The mist takes the sky's colour at the horizon, so that the far garden melts into it.
vec3 longWaterMistColour() { return skyColour(vec3(1.0, 0.0, 0.0)); }

// The basin's water (a mirror), its kerb, the gravel walks and the lawn, all level surfaces.
void longWaterGround(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(longWaterBasin);
  const vec2 halfSize = 0.5 * thingSizeOf(longWaterBasin).xz;
  const float water = shapeLevelFromAbove(o, w, 0.0);
  if (water < hit.t) {
    const vec3 at = o + w * water;
    const vec2 d = abs(at.xz - place.xz);
    if (d.x < halfSize.x && d.y < halfSize.y) {
      hit = DioramaHit(water, vec3(0.0, 1.0, 0.0), vec3(0.6, 0.66, 0.64), 0.0, vec3(0.0), 0.93);
    }
  }
  const float lawn = shapeLevelFromAbove(o, w, longWaterLawn);
  if (lawn < hit.t) {
    const vec3 at = o + w * lawn;
    const vec2 d = abs(at.xz - place.xz);
    if (d.x >= halfSize.x + 0.4 || d.y >= halfSize.y + 0.4) {
      const float grain = shapeNoise(vec3(at.xz * 14.0, 0.0)), clump = shapeRipple(vec3(at.xz * 0.7, 2.0));
      const vec3 gravel = vec3(0.7, 0.64, 0.52) * (0.85 + 0.25 * grain);
      const vec3 grass = mix(vec3(0.16, 0.3, 0.08), vec3(0.3, 0.44, 0.14), clump) * (0.85 + 0.3 * grain);
      const float fromWater = abs(at.x - place.x) - halfSize.x;
      const bool walk = fromWater < 2.3 && d.y < halfSize.y + 2.5;
      hit = dioramaSurface(lawn, vec3(0.0, 1.0, 0.0), walk ? gravel : grass);
    }
  }
  // The kerb: four slabs standing a little above the walks.
  const vec3 c = vec3(place.x, 0.0, place.z), stone = vec3(0.78, 0.75, 0.68);
  const vec3 outer = vec3(halfSize.x + 0.4, longWaterKerb, halfSize.y + 0.4), inner = vec3(halfSize.x, 0.0, halfSize.y);
  if (!shapeCrosses(o, w, c - vec3(outer.x, 0.0, outer.z), c + outer, hit.t)) return;
  if (shapeBox(o, w, c + vec3(-outer.x, 0.0, -outer.z), c + vec3(outer.x, outer.y, -inner.z), hit)) shapePaint(hit, stone);
  if (shapeBox(o, w, c + vec3(-outer.x, 0.0, inner.z), c + vec3(outer.x, outer.y, outer.z), hit)) shapePaint(hit, stone);
  if (shapeBox(o, w, c + vec3(-outer.x, 0.0, -inner.z), c + vec3(-inner.x, outer.y, inner.z), hit)) shapePaint(hit, stone);
  if (shapeBox(o, w, c + vec3(inner.x, 0.0, -inner.z), c + vec3(outer.x, outer.y, inner.z), hit)) shapePaint(hit, stone);
}

// A clipped yew: a cone whose surface is broken by the leaves' clumps.
bool longWaterYew(vec3 o, vec3 w, vec3 base, float radius, float height, inout DioramaHit hit) {
  if (!shapeCone(o, w, base, radius, height, hit)) return false;
  const vec3 at = o + w * hit.t;
  const float leaves = shapeRipple(at * 5.0), deep = shapeNoise(at * 1.7);
  hit.normal = normalize(hit.normal + 0.5 * (vec3(shapeNoise(at * 6.0 + 3.1), shapeNoise(at * 6.0 + 7.7),
                                                 shapeNoise(at * 6.0 + 1.3)) - 0.5));
  shapePaint(hit, vec3(0.05, 0.14, 0.05) * (0.55 + 0.9 * leaves) * (0.8 + 0.4 * deep));
  return true;
}

// The two ranks of yews along the walks, and the clipped hedges behind them.
void longWaterYews(vec3 o, vec3 w, inout DioramaHit hit) {
  for (int side = -1; side <= 1; side += 2) {
    const float x = 6.2 * float(side);
    if (shapeCrosses(o, w, vec3(x - 0.8, longWaterLawn, -50.0), vec3(x + 0.8, 3.2, 0.5), hit.t)) {
      for (int i = 0; i < 13; ++i) {
        const vec3 base = vec3(x, longWaterLawn, -1.0 - 3.8 * float(i));
        if (!shapeCrosses(o, w, base - vec3(0.8, 0.0, 0.8), base + vec3(0.8, 3.0, 0.8), hit.t)) continue;
        longWaterYew(o, w, base + vec3(0.0, 0.35, 0.0), 0.78, 2.6, hit);
        if (shapeCylinder(o, w, base + vec3(0.0, 0.5 * 0.4, 0.0), 1, 0.55, 0.5 * 0.4, hit)) shapePaint(hit, vec3(0.05, 0.13, 0.05));
      }
    }
    const float hedge = 9.0 * float(side);
    if (shapeBox(o, w, vec3(hedge - 0.6, 0.0, -52.0), vec3(hedge + 0.6, 2.3, 4.0), hit)) {
      shapePaint(hit, vec3(0.07, 0.17, 0.06));
      const vec3 at = o + w * hit.t;
      hit.albedo *= 0.6 + 0.8 * shapeRipple(at * 4.0);
    }
  }
}

// The fountain's round island at the basin's middle, with a stone bowl the jet rises from.
void longWaterFountain(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 jet = thingPlace(longWaterJet);
  if (jet.w < 0.5 || !shapeCrosses(o, w, jet.xyz - vec3(1.3, 0.1, 1.3), jet.xyz + vec3(1.3, 0.7, 1.3), hit.t)) return;
  const vec3 foot = vec3(jet.x, 0.0, jet.z), stone = vec3(0.8, 0.77, 0.7);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.5 * 0.22, 0.0), 1, 1.2, 0.5 * 0.22, hit)) shapePaint(hit, stone);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.5 * 0.5, 0.0), 1, 0.16, 0.5 * 0.5, hit)) shapePaint(hit, stone);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.42, 0.0) + vec3(0.0, 0.5 * 0.06, 0.0), 1, 0.3, 0.5 * 0.06, hit)) shapePaint(hit, stone);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.48, 0.0) + vec3(0.0, 0.5 * 0.1, 0.0), 1, 0.42, 0.5 * 0.1, hit)) shapePaint(hit, stone);
}

// A swan afloat: a low white body, its neck curving up to the head, an orange bill.
void longWaterSwan(vec3 o, vec3 w, int thing, inout DioramaHit hit) {
  const vec4 place = thingPlace(thing);
  const vec3 size = thingSizeOf(thing);
  if (place.w < 0.5 || !shapeCrosses(o, w, place.xyz - vec3(0.9, 0.1, 0.9), place.xyz + vec3(0.9, 1.0, 0.9), hit.t)) {
    return;
  }
  const vec2 turn = row(63 + thing).xy;
  const vec3 along = vec3(-turn.y, 0.0, turn.x);
  const vec3 p = place.xyz, white = vec3(0.93, 0.92, 0.88);
  const float l = max(size.z, 0.4);
  // The body: a row of spheres from the full breast to the raised tail, sunk to the water line; the wings
  // folded high on its back.
  if (shapeSphere(o, w, p + along * 0.2 * l + vec3(0.0, 0.02 * l, 0.0), 0.17 * l, hit)) shapePaint(hit, white);
  if (shapeSphere(o, w, p + vec3(0.0, 0.04 * l, 0.0), 0.2 * l, hit)) shapePaint(hit, white);
  if (shapeSphere(o, w, p - along * 0.2 * l + vec3(0.0, 0.07 * l, 0.0), 0.17 * l, hit)) shapePaint(hit, white);
  if (shapeSphere(o, w, p - along * 0.36 * l + vec3(0.0, 0.14 * l, 0.0), 0.08 * l, hit)) shapePaint(hit, white);
  // The neck: a slender S rising from the breast, bending forward to the head.
  for (int s = 0; s < 8; ++s) {
    const float f = float(s) / 7.0;
    const vec3 neck = p + along * (0.3 - 0.09 * sin(f * 3.1)) * l + vec3(0.0, (0.14 + 0.5 * f) * l, 0.0);
    if (shapeSphere(o, w, neck, (0.05 - 0.012 * f) * l, hit)) shapePaint(hit, white);
  }
  const vec3 head = p + along * 0.36 * l + vec3(0.0, 0.66 * l, 0.0);
  if (shapeSphere(o, w, head, 0.05 * l, hit)) shapePaint(hit, white);
  if (shapeSphere(o, w, head + along * 0.065 * l - vec3(0.0, 0.012 * l, 0.0), 0.026 * l, hit)) shapePaint(hit, vec3(0.85, 0.4, 0.12));
}

// The stone urn on its plinth and the bench by the kerb.
void longWaterStones(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec3 stone = vec3(0.8, 0.76, 0.68);
  const vec4 urn = thingPlace(longWaterUrn);
  const vec3 urnSize = thingSizeOf(longWaterUrn);
  if (urn.w > 0.5 && shapeCrosses(o, w, urn.xyz - vec3(0.6, 0.0, 0.6), urn.xyz + vec3(0.6, urnSize.y + 0.1, 0.6), hit.t)) {
    const float h = urnSize.y;
    if (shapeBox(o, w, urn.xyz - vec3(0.25, 0.0, 0.25), urn.xyz + vec3(0.25, 0.45 * h, 0.25), hit)) shapePaint(hit, stone);
    if (shapeCylinder(o, w, urn.xyz + vec3(0.0, 0.45 * h, 0.0) + vec3(0.0, 0.5 * 0.15 * h, 0.0), 1, 0.07, 0.5 * 0.15 * h, hit)) shapePaint(hit, stone);
    if (shapeSphere(o, w, urn.xyz + vec3(0.0, 0.75 * h, 0.0), 0.24 * h, hit)) shapePaint(hit, stone);
    if (shapeCylinder(o, w, urn.xyz + vec3(0.0, 0.88 * h, 0.0) + vec3(0.0, 0.5 * 0.1 * h, 0.0), 1, 0.2 * h, 0.5 * 0.1 * h, hit)) shapePaint(hit, stone);
  }
  // The bench: a slab on a plinth in its own turned frame, turned further by its phase while it moves.
  const vec4 bench = thingPlace(longWaterBench);
  const vec4 benchSize = row(39 + longWaterBench);
  if (bench.w > 0.5 && shapeCrosses(o, w, bench.xyz - vec3(1.5, 0.0, 1.5), bench.xyz + vec3(1.5, 1.0, 1.5), hit.t)) {
    const float angle = row(63 + longWaterBench).z + benchSize.w * 1.5707963;
    const vec2 turn = vec2(cos(angle), sin(angle));
    const vec3 d = o - bench.xyz;
    const vec3 lo = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
    const vec3 lw = vec3(w.x * turn.x + w.z * turn.y, w.y, -w.x * turn.y + w.z * turn.x);
    const vec3 halfSize = 0.5 * benchSize.xyz;
    DioramaHit mine = hit;
    if (shapeBox(lo, lw, vec3(-halfSize.x, benchSize.y - 0.08, -halfSize.z), vec3(halfSize.x, benchSize.y, halfSize.z), mine)) {
      shapePaint(mine, stone);
    }
    if (shapeBox(lo, lw, vec3(-0.6 * halfSize.x, 0.0, -0.6 * halfSize.z), vec3(0.6 * halfSize.x, benchSize.y, 0.6 * halfSize.z),
                 mine)) {
      shapePaint(mine, stone * 0.9);
    }
    if (mine.t < hit.t) {
      const vec3 n = mine.normal;
      hit = dioramaSurface(mine.t, vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x), mine.albedo);
    }
  }
}

// The house at the basin's end: a long front of three storeys with rows of windows, a pediment at its middle and
// a hipped roof, all in the pale stone of the garden.
void longWaterManor(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(longWaterHouse);
  const vec3 size = thingSizeOf(longWaterHouse), c = place.xyz;
  if (place.w < 0.5 || !shapeCrosses(o, w, c - vec3(0.5 * size.x, 0.0, 0.5 * size.z) - 0.5,
                                     c + vec3(0.5 * size.x, size.y, 0.5 * size.z) + 0.5, hit.t)) {
    return;
  }
  const float wall = 0.62 * size.y, halfWidth = 0.5 * size.x, halfDepth = 0.5 * size.z;
  const vec3 stone = vec3(0.8, 0.74, 0.64);
  if (shapeBox(o, w, c - vec3(halfWidth, 0.0, halfDepth), c + vec3(halfWidth, wall, halfDepth), hit)) {
    shapePaint(hit, stone);
    const vec3 at = o + w * hit.t - c;
    const float bay = fract(at.x / 2.1), storey = fract(at.y / (wall / 3.0));
    if (hit.normal.z > 0.5 && abs(bay - 0.5) < 0.18 && storey > 0.25 && storey < 0.8 && at.y > 0.6) {
      hit.albedo = vec3(0.16, 0.17, 0.2);
    }
  }
  // The middle: a portico stepping forward under its pediment.
  if (shapeBox(o, w, c + vec3(-0.18 * size.x, 0.0, halfDepth), c + vec3(0.18 * size.x, wall + 0.4, halfDepth + 1.2), hit)) shapePaint(hit, stone * 1.05);
  for (int s = 0; s < 6; ++s) {
    const float y = wall + 0.4 + 0.45 * float(s), inset = 0.18 * size.x * (1.0 - float(s + 1) / 7.0);
    if (shapeBox(o, w, c + vec3(-inset, y, halfDepth + 0.6), c + vec3(inset, y + 0.45, halfDepth + 1.2), hit)) shapePaint(hit, stone);
  }
  // The roof: four slopes meeting in a ridge, slate grey.
  const float rise = size.y - wall, slope = rise / halfDepth;
  const vec3 p = o - c - vec3(0.0, wall, 0.0);
  float enter = -1e9, leave = 1e9;
  vec3 facing = vec3(0.0);
  const vec4 planes[5] = vec4[5](vec4(0.0, -1.0, 0.0, 0.0), vec4(0.0, 1.0, slope, -rise),
                                 vec4(0.0, 1.0, -slope, -rise), vec4(slope, 1.0, 0.0, -slope * halfWidth),
                                 vec4(-slope, 1.0, 0.0, -slope * halfWidth));
  for (int k = 0; k < 5; ++k) {
    const float along = dot(planes[k].xyz, w), from = dot(planes[k].xyz, p) + planes[k].w;
    if (abs(along) < 1e-8) {
      if (from > 0.0) return;
      continue;
    }
    const float t = -from / along;
    if (along < 0.0 && t > enter) {
      enter = t;
      facing = planes[k].xyz;
    } else if (along > 0.0) {
      leave = min(leave, t);
    }
  }
  if (enter < leave && enter > 1e-4 && enter < hit.t) {
    hit = dioramaSurface(enter, normalize(facing), vec3(0.36, 0.38, 0.42));
  }
}

// Mist between the eye and what it sees: the surface fades into the sunlit haze with the distance.
void longWaterMist(inout DioramaHit hit) {
  if (hit.t >= dioramaNoHit) return;
  const float veil = 1.0 - exp(-max(hit.t - 14.0, 0.0) / 38.0);
  hit.albedo *= 1.0 - veil;
  if (tracesFarLight()) hit.emission += longWaterMistColour() * veil;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  longWaterGround(origin, way, hit);
  longWaterYews(origin, way, hit);
  longWaterFountain(origin, way, hit);
  longWaterSwan(origin, way, 6, hit);
  longWaterSwan(origin, way, 7, hit);
  longWaterStones(origin, way, hit);
  longWaterManor(origin, way, hit);
  longWaterMist(hit);
  return hit;
}
