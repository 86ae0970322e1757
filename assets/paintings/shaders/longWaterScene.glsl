// The Long Water: a manor's garden on a summer morning. A long still basin in a stone kerb runs from the eye to
// the house, its fountain on a round stone island at its middle; gravel walks on both sides, a rank of clipped
// yews along each, clipped hedges behind them; two swans on the water, an urn and a bench by the kerb. The sun
// stands behind the eye's left shoulder and lights the house's front; a light mist gathers only far off.
#include "paintingShapes.glsl"

const int longWaterBasin = 0, longWaterJet = 1, longWaterHouse = 2, longWaterUrn = 3, longWaterBench = 5;
const float longWaterKerb = 0.2, longWaterLawn = 0.15;

// The mist takes the sky's colour a little above the horizon, so that the far garden melts into it.
vec3 longWaterMistColour() { return skyColour(normalize(vec3(1.0, 0.12, 0.0))); }

// The basin's water (a mirror), its kerb, the gravel walks and the lawn, all level surfaces.
void longWaterGround(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 place = thingPlace(longWaterBasin);
  const vec2 halfSize = 0.5 * thingSizeOf(longWaterBasin).xz;
  const float water = shapeLevelFromAbove(o, w, 0.0);
  if (water < hit.t) {
    const vec3 at = o + w * water;
    const vec2 d = abs(at.xz - place.xz);
    if (d.x < halfSize.x && d.y < halfSize.y) {
      hit = DioramaHit(water, vec3(0.0, 1.0, 0.0), vec3(0.52, 0.64, 0.68), 0.0, vec3(0.0), 0.93);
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

// The fountain on its round island at the basin's middle: a stone rim round the island, a pedestal and a wide
// bowl the jet rises from (the jet's place is the bowl's lip), and in the bowl a low spout that plays even when
// the music is still; the live jet rises from it.
void longWaterFountain(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 jet = thingPlace(longWaterJet);
  const vec3 foot = vec3(jet.x, 0.0, jet.z);
  const float lip = max(jet.y, 0.4);
  if (jet.w < 0.5 || !shapeCrosses(o, w, foot - vec3(1.5, 0.05, 1.5), foot + vec3(1.5, lip + 0.7, 1.5), hit.t)) return;
  const vec3 stone = vec3(0.82, 0.78, 0.7), spout = vec3(0.9, 0.94, 0.96);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.15, 0.0), 1, 1.4, 0.15, hit)) shapePaint(hit, stone);
  if (shapeCylinder(o, w, foot + vec3(0.0, 0.5 * lip, 0.0), 1, 0.16, 0.5 * lip, hit)) shapePaint(hit, stone * 0.95);
  if (shapeCylinder(o, w, foot + vec3(0.0, lip - 0.08, 0.0), 1, 0.7, 0.08, hit)) shapePaint(hit, stone);
  if (shapeCylinder(o, w, foot + vec3(0.0, lip - 0.2, 0.0), 1, 0.45, 0.06, hit)) shapePaint(hit, stone * 0.9);
  if (shapeCylinder(o, w, foot + vec3(0.0, lip + 0.25, 0.0), 1, 0.045, 0.25, hit)) shapePaint(hit, spout);
  if (shapeSphere(o, w, foot + vec3(0.0, lip + 0.5, 0.0), 0.09, hit)) shapePaint(hit, spout);
}

// An ellipsoid about `centre` with half axes `radii` along `side`, up and `along`: true when met nearer.
bool longWaterEllipsoid(vec3 o, vec3 w, vec3 centre, vec3 side, vec3 along, vec3 radii, inout DioramaHit hit) {
  const vec3 d = o - centre;
  const vec3 lo = vec3(dot(d, side), d.y, dot(d, along)) / radii, lw = vec3(dot(w, side), w.y, dot(w, along)) / radii;
  const float a = dot(lw, lw), b = dot(lo, lw), c = dot(lo, lo) - 1.0, disc = b * b - a * c;
  if (disc < 0.0) return false;
  float t = (-b - sqrt(disc)) / a;
  if (t <= 1e-4) t = (-b + sqrt(disc)) / a;
  if (t <= 1e-4 || t >= hit.t) return false;
  const vec3 p = (lo + lw * t) / radii;
  hit.t = t;
  hit.normal = normalize(side * p.x + vec3(0.0, p.y, 0.0) + along * p.z);
  return true;
}

// A swan afloat: a smooth low white body with its tail raised, its neck curving up to the head, an orange bill.
void longWaterSwan(vec3 o, vec3 w, int thing, inout DioramaHit hit) {
  const vec4 place = thingPlace(thing);
  const vec3 size = thingSizeOf(thing);
  if (place.w < 0.5 || !shapeCrosses(o, w, place.xyz - vec3(0.9, 0.1, 0.9), place.xyz + vec3(0.9, 1.0, 0.9), hit.t)) {
    return;
  }
  const vec2 turn = row(63 + thing).xy;
  const vec3 along = vec3(-turn.y, 0.0, turn.x), side = vec3(turn.x, 0.0, turn.y);
  const vec3 p = place.xyz, white = vec3(0.93, 0.92, 0.88);
  const float l = max(size.z, 0.4);
  // The body: one smooth ellipsoid sunk to the water line, and the tail rising behind it.
  if (longWaterEllipsoid(o, w, p + vec3(0.0, 0.05 * l, 0.0), side, along, vec3(0.17, 0.15, 0.4) * l, hit)) {
    shapePaint(hit, white);
  }
  if (longWaterEllipsoid(o, w, p - along * 0.3 * l + vec3(0.0, 0.12 * l, 0.0), side, along, vec3(0.08, 0.07, 0.14) * l,
                         hit)) {
    shapePaint(hit, white);
  }
  // The neck: a slender S rising from the breast, bending forward to the head, in close steps so that it reads as
  // one smooth curve.
  for (int s = 0; s < 12; ++s) {
    const float f = float(s) / 11.0;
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
  const vec3 stone = vec3(0.8, 0.7, 0.56);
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

// Mist between the eye and what it sees: near things stand clear in the morning air, and only the far end of the
// garden fades a little into the sunlit haze.
void longWaterMist(inout DioramaHit hit) {
  if (hit.t >= dioramaNoHit) return;
  const float veil = 1.0 - exp(-max(hit.t - 30.0, 0.0) / 110.0);
  hit.albedo *= 1.0 - veil;
  if (tracesFarLight()) hit.emission += longWaterMistColour() * veil;
}

// The morning sky as the eye sees it: clear blue overhead, paler toward the horizon. The rays that light the garden
// and those the water mirrors keep the shared sky's light. The smoothing's guides see the open sky, which no paint
// has: seen as a black surface giving off its light, the sky's light on that paint came to many times the roof's,
// and evened into the pixels on the roof's outline it lit a pale dot at each step of its slopes.
void longWaterSky(vec3 way, bool bulbs, inout DioramaHit hit) {
  if (!bulbs || hit.t < dioramaNoHit) return;
  DIORAMA_GUIDES_ONLY(return;)
  const float up = clamp(way.y, 0.0, 1.0);
  const vec3 light = mix(vec3(0.62, 0.72, 0.86), vec3(0.16, 0.36, 0.85), pow(up, 0.5)) * row(8).w * max(row(3).z, 0.05);
  hit = dioramaSurface(9e8, -way, vec3(0.0));
  hit.emission = shapeSkyGlow(bulbs, light);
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
  longWaterSky(way, bulbs, hit);
  return hit;
}
