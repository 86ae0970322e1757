// Ze Zero: lighters at a stone quay in full sun. The harbour's water fills the left, murky green and mirroring;
// on the right the granite quay runs away from the eye with lighters moored along its face, lined with houses of corrugated iron painted in loud
// colours, a shed, crates and barrels, a lamp, a bollard and the derrick's mast; more houses crowd behind them.
// A lighter lies moored near the eye, a buoy rides further out, and across the water a brick warehouse and a long
// mole close the harbour. Each framing thing is modelled inside its own box, which the live ships are hidden by.
#include "paintingShapes.glsl"

const int laBocaQuay = 0, laBocaDerrick = 1, laBocaHouseA = 2, laBocaHouseB = 4, laBocaBoat = 5,
          laBocaBollard = 6, laBocaShed = 8, laBocaWarehouse = 9, laBocaMole = 10, laBocaHouseC = 11, laBocaMast = 12,
          laBocaCrates = 13, laBocaBarrels = 14, laBocaLamp = 15, laBocaBuoy = 16;

// The loud paints of the quarter's houses.
vec3 laBocaPaint(float pick) {
  const vec3 paints[7] = vec3[7](vec3(0.8, 0.16, 0.12), vec3(0.14, 0.34, 0.68), vec3(0.93, 0.74, 0.16),
                                 vec3(0.16, 0.52, 0.32), vec3(0.9, 0.46, 0.16), vec3(0.5, 0.72, 0.84),
                                 vec3(0.86, 0.4, 0.5));
  return paints[int(mod(floor(pick), 7.0))];
}
float laBocaPick(float n) { return float(dioramaHash(uint(n * 7919.0) + 101u) >> 8) / 16777216.0; }

// A framing thing's box along a ray, in the thing's own turned frame; `local` is where it was met, in that frame.
bool laBocaThing(vec3 o, vec3 w, int thing, inout DioramaHit hit, vec3 albedo, out vec3 local) {
  local = vec3(0.0);
  const vec4 place = thingPlace(thing);
  const vec3 size = thingSizeOf(thing);
  if (place.w < 0.5 || size.y <= 0.0) return false;
  const vec3 lo = thingLocal(thing, o), lw = thingLocalWay(thing, w);
  DioramaHit mine = hit;
  if (!shapeBox(lo, lw, vec3(-0.5 * size.x, 0.0, -0.5 * size.z), vec3(0.5 * size.x, size.y, 0.5 * size.z), mine)) return false;
  local = lo + lw * mine.t;
  hit = dioramaSurface(mine.t, thingWorldWay(thing, mine.normal), albedo);
  return true;
}

// Corrugated iron: its ridges run up the wall and shade it in fine stripes.
float laBocaRidges(float along) { return 0.82 + 0.18 * sin(along * 78.0); }

// A painted house of corrugated iron: walls of one colour, window frames of another, dark windows in rows,
// a pale band under the eaves.
void laBocaHouse(vec3 o, vec3 w, int thing, float pick, inout DioramaHit hit) {
  vec3 local;
  const vec3 size = thingSizeOf(thing);
  if (!laBocaThing(o, w, thing, hit, laBocaPaint(pick), local)) return;
  const float along = abs(hit.normal.x) > 0.5 ? local.z : local.x;
  hit.albedo *= laBocaRidges(along);
  if (hit.normal.y > 0.5) {
    hit.albedo = vec3(0.42, 0.4, 0.38) * (0.85 + 0.15 * sin(along * 40.0));
    return;
  }
  if (local.y > size.y - 0.35) hit.albedo = vec3(0.9, 0.88, 0.82);
  const float bay = fract(along / 2.0 + 0.25), storey = fract(local.y / 2.6);
  const vec2 frame = vec2(abs(bay - 0.5), abs(storey - 0.5));
  if (local.y > 0.4 && local.y < size.y - 0.6 && frame.x < 0.2 && frame.y < 0.3) {
    hit.albedo = frame.x < 0.15 && frame.y < 0.24 ? vec3(0.05, 0.06, 0.07) : laBocaPaint(pick + 3.0);
  }
}

// The granite quay: coursed blocks on its face to the water, weed-dark at the water line, setts on top.
void laBocaQuayStones(vec3 o, vec3 w, inout DioramaHit hit) {
  vec3 local;
  if (!laBocaThing(o, w, laBocaQuay, hit, vec3(0.62, 0.6, 0.56), local)) return;
  const vec3 at = o + w * hit.t;
  if (hit.normal.y > 0.5) {
    const vec2 sett = abs(fract(at.xz * vec2(2.5, 3.5)) - 0.5);
    hit.albedo = vec3(0.55, 0.52, 0.48) * (max(sett.x, sett.y) > 0.44 ? 0.7 : 0.9 + 0.2 * shapeNoise(at * 3.0));
    return;
  }
  const float course = floor(at.y / 0.4), block = fract(at.z / 1.1 + 0.5 * course);
  const bool joint = fract(at.y / 0.4) < 0.07 || block < 0.04;
  hit.albedo *= (joint ? 0.6 : 0.85 + 0.3 * laBocaPick(course * 13.0 + floor(at.z / 1.1)));
  if (at.y < 0.35) hit.albedo *= vec3(0.45, 0.5, 0.4);
}

// The rest of the quay's furniture: the derrick's mast, the mast, the bollard, the lamp, the crates and barrels.
void laBocaQuayThings(vec3 o, vec3 w, inout DioramaHit hit) {
  vec3 local;
  const vec4 quay = thingPlace(laBocaQuay);
  if (!shapeCrosses(o, w, vec3(quay.x - 7.0, 0.0, -62.0), vec3(quay.x + 7.0, 12.0, 2.0), hit.t)) return;
  if (laBocaThing(o, w, laBocaDerrick, hit, vec3(0.5, 0.2, 0.12), local)) {
    // A lattice of braces: the light shows between them as darker squares.
    const vec2 cell = abs(fract(vec2(local.y * 1.6, (abs(hit.normal.x) > 0.5 ? local.z : local.x) * 1.6 + local.y * 1.6)) - 0.5);
    if (min(cell.x, cell.y) > 0.12) hit.albedo *= 0.45;
  }
  const vec4 mast = thingPlace(laBocaMast);
  if (mast.w > 0.5) {
    const vec3 size = thingSizeOf(laBocaMast);
    if (shapeCylinder(o, w, mast.xyz + vec3(0.0, 0.5 * size.y, 0.0), 1, 0.5 * size.x, 0.5 * size.y, hit)) shapePaint(hit, vec3(0.35, 0.25, 0.16));
    if (shapeBox(o, w, mast.xyz + vec3(-0.05, 0.75 * size.y, -1.3), mast.xyz + vec3(0.05, 0.75 * size.y + 0.1, 1.3), hit)) shapePaint(hit, vec3(0.3, 0.22, 0.15));
  }
  const vec4 bollard = thingPlace(laBocaBollard);
  if (bollard.w > 0.5) {
    if (shapeCylinder(o, w, bollard.xyz + vec3(0.0, 0.5 * 0.4, 0.0), 1, 0.2, 0.5 * 0.4, hit)) shapePaint(hit, vec3(0.1, 0.1, 0.11));
    if (shapeCylinder(o, w, bollard.xyz + vec3(0.0, 0.4, 0.0) + vec3(0.0, 0.5 * 0.08, 0.0), 1, 0.26, 0.5 * 0.08, hit)) shapePaint(hit, vec3(0.1, 0.1, 0.11));
  }
  const vec4 lamp = thingPlace(laBocaLamp);
  if (lamp.w > 0.5) {
    const float h = thingSizeOf(laBocaLamp).y;
    if (shapeCylinder(o, w, lamp.xyz + vec3(0.0, 0.5 * h - 0.4, 0.0), 1, 0.07, 0.5 * h - 0.4, hit)) shapePaint(hit, vec3(0.12, 0.2, 0.16));
    if (shapeBox(o, w, lamp.xyz + vec3(-0.22, h - 0.5, -0.22), lamp.xyz + vec3(0.22, h, 0.22), hit)) {
      shapePaint(hit, vec3(0.85, 0.8, 0.6));
      if (tracesLamps()) hit.emission = vec3(1.6, 1.2, 0.6);
    }
  }
  if (laBocaThing(o, w, laBocaCrates, hit, vec3(0.62, 0.46, 0.28), local)) {
    const float plank = fract((hit.normal.y > 0.5 ? local.z : local.y) * 4.0);
    hit.albedo *= plank < 0.1 ? 0.55 : 0.9 + 0.2 * shapeNoise(local * 9.0);
  }
  const vec4 barrels = thingPlace(laBocaBarrels);
  if (barrels.w > 0.5) {
    const float h = thingSizeOf(laBocaBarrels).y;
    for (int b = 0; b < 3; ++b) {
      const vec3 foot = barrels.xyz + vec3(0.5 * float(b) - 0.5, 0.0, 0.25 * float(b % 2) - 0.1);
      if (shapeCylinder(o, w, foot + vec3(0.0, 0.5 * h, 0.0), 1, 0.28, 0.5 * h, hit)) {
        shapePaint(hit, vec3(0.45, 0.3, 0.18));
        const float y = o.y + w.y * hit.t - foot.y;
        if (abs(y - 0.2 * h) < 0.04 || abs(y - 0.8 * h) < 0.04) hit.albedo = vec3(0.15);
      }
    }
  }
}

// The row of houses behind the quay's own: narrow fronts of the quarter's colours at heights of two or three
// storeys, with a roof line of pale iron.
void laBocaBackRow(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 quay = thingPlace(laBocaQuay);
  const float x0 = quay.x + 0.5 * thingSizeOf(laBocaQuay).x;
  if (!shapeCrosses(o, w, vec3(x0 - 0.5, 0.0, -75.0), vec3(x0 + 9.0, 14.0, 2.0), hit.t)) return;
  for (int k = 0; k < 15; ++k) {
    const float z = 2.0 - 5.0 * float(k + 1), pick = laBocaPick(float(k) + 3.0);
    const float height = 6.0 + 6.0 * laBocaPick(float(k) + 40.0), forward = 1.5 * laBocaPick(float(k) + 70.0);
    if (shapeBox(o, w, vec3(x0 - 0.5 + forward, 0.0, z), vec3(x0 + 8.0, height, z + 5.0), hit)) {
      shapePaint(hit, laBocaPaint(pick * 7.0));
      const vec3 at = o + w * hit.t;
      const float along = abs(hit.normal.x) > 0.5 ? at.z : at.x;
      hit.albedo *= laBocaRidges(along);
      const float bay = fract(along / 1.7), storey = fract(at.y / 2.8);
      if (abs(bay - 0.5) < 0.16 && abs(storey - 0.55) < 0.22 && at.y > 1.0) hit.albedo = vec3(0.06);
      if (at.y > height - 0.3) hit.albedo = vec3(0.78, 0.76, 0.72);
    }
  }
}

// The moored lighter near the eye: a black hull with a red band, its hold covered.
void laBocaLighter(vec3 o, vec3 w, inout DioramaHit hit) {
  vec3 local;
  const vec3 size = thingSizeOf(laBocaBoat);
  if (laBocaThing(o, w, laBocaBoat, hit, vec3(0.1, 0.1, 0.11), local)) {
    if (local.y > size.y - 0.15) hit.albedo = vec3(0.7, 0.16, 0.1);
    if (hit.normal.y > 0.5) hit.albedo = vec3(0.45, 0.36, 0.24) * (0.8 + 0.2 * step(0.5, fract(local.z * 3.0)));
  }
  const vec4 buoy = thingPlace(laBocaBuoy);
  if (buoy.w > 0.5) {
    if (shapeSphere(o, w, buoy.xyz + vec3(0.0, 0.1, 0.0), 0.32, hit)) shapePaint(hit, vec3(0.8, 0.15, 0.1));
    if (shapeCylinder(o, w, buoy.xyz + vec3(0.0, 0.3, 0.0) + vec3(0.0, 0.5 * 0.55, 0.0), 1, 0.05, 0.5 * 0.55, hit)) shapePaint(hit, vec3(0.15));
  }
}

// The lighters moored along the quay's face: broad dark hulls with a painted strake, a hatch of planks, a deck
// house at the stern and a mast with its boom.
void laBocaMoored(vec3 o, vec3 w, inout DioramaHit hit) {
  const vec4 quay = thingPlace(laBocaQuay);
  const float x = quay.x - 0.5 * thingSizeOf(laBocaQuay).x - 1.9;
  if (!shapeCrosses(o, w, vec3(x - 1.8, -0.4, -58.0), vec3(x + 1.8, 8.0, -6.0), hit.t)) return;
  const float places[3] = float[3](-13.0, -27.5, -47.0);
  for (int k = 0; k < 3; ++k) {
    const vec3 c = vec3(x, 0.0, places[k]);
    if (!shapeCrosses(o, w, c - vec3(1.8, 0.4, 6.5), c + vec3(1.8, 8.0, 6.5), hit.t)) continue;
    const vec3 band = laBocaPaint(float(k) * 2.0 + 1.0);
    if (shapeBox(o, w, c - vec3(1.6, 0.3, 6.0), c + vec3(1.6, 0.9, 6.0), hit)) {
      shapePaint(hit, vec3(0.09, 0.08, 0.08));
      const vec3 at = o + w * hit.t - c;
      if (hit.normal.y > 0.5) {
        hit.albedo = vec3(0.5, 0.38, 0.24) * (0.8 + 0.2 * step(0.5, fract(at.x * 2.5)));
      } else if (at.y > 0.6) {
        hit.albedo = band;
      }
    }
    if (shapeBox(o, w, c + vec3(-1.1, 0.9, -5.6), c + vec3(1.1, 2.0, -3.2), hit)) shapePaint(hit, vec3(0.86, 0.84, 0.78));
    if (shapeBox(o, w, c + vec3(-1.2, 2.0, -5.8), c + vec3(1.2, 2.1, -3.0), hit)) shapePaint(hit, band * 0.8);
    if (shapeCylinder(o, w, c + vec3(0.0, 0.9, 1.5) + vec3(0.0, 0.5 * 6.2 + float(k), 0.0), 1, 0.09, 0.5 * 6.2 + float(k), hit)) shapePaint(hit, vec3(0.32, 0.24, 0.16));
    if (shapeBox(o, w, c + vec3(-0.05, 2.2, 1.5), c + vec3(0.05, 2.35, 5.8), hit)) shapePaint(hit, vec3(0.3, 0.22, 0.15));
  }
}

// Across the water: the far bank, the brick warehouse on it, and the long stone mole.
void laBocaFarSide(vec3 o, vec3 w, inout DioramaHit hit) {
  vec3 local;
  if (laBocaThing(o, w, laBocaWarehouse, hit, vec3(0.55, 0.24, 0.16), local)) {
    const float along = abs(hit.normal.x) > 0.5 ? local.z : local.x;
    const vec2 window = abs(fract(vec2(along / 2.5, local.y / 2.6)) - 0.5);
    if (window.x < 0.18 && window.y < 0.25 && local.y > 1.0) hit.albedo = vec3(0.08, 0.07, 0.07);
    if (hit.normal.y > 0.5) hit.albedo = vec3(0.35, 0.33, 0.32);
  }
  laBocaThing(o, w, laBocaMole, hit, vec3(0.6, 0.58, 0.52), local);
  const float bank = shapeLevelFromAbove(o, w, 0.9);
  if (bank < hit.t) {
    const vec3 at = o + w * bank;
    if (at.z < -92.0 && at.x < 30.0) {
      hit = dioramaSurface(bank, vec3(0.0, 1.0, 0.0), vec3(0.4, 0.42, 0.34) * (0.8 + 0.3 * shapeNoise(at * 0.3)));
    }
  }
  if (shapeCrosses(o, w, vec3(-90.0, 0.9, -98.0), vec3(4.0, 7.0, -92.0), hit.t)) {
    for (int k = 0; k < 12; ++k) {
      const float x = -90.0 + 8.0 * float(k), height = 2.5 + 4.0 * laBocaPick(float(k) + 200.0);
      if (x > -56.0 && x < -34.0) continue;
      if (shapeBox(o, w, vec3(x, 0.9, -98.0), vec3(x + 7.0, 0.9 + height, -93.0), hit)) shapePaint(hit, laBocaPaint(laBocaPick(float(k) + 300.0) * 7.0) * 0.8);
    }
  }
}

// The harbour's water: murky green, mirroring the sun-struck quay.
void laBocaWater(vec3 o, vec3 w, inout DioramaHit hit) {
  const float t = shapeLevelFromAbove(o, w, 0.0);
  if (t >= hit.t) return;
  const vec3 at = o + w * t;
  const vec3 tint = vec3(0.3, 0.38, 0.32) * (0.9 + 0.2 * shapeRipple(vec3(at.xz * vec2(0.4, 1.5), 0.0)));
  hit = DioramaHit(t, vec3(0.0, 1.0, 0.0), tint, 0.0, vec3(0.0), 0.9);
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  laBocaWater(origin, way, hit);
  laBocaQuayStones(origin, way, hit);
  laBocaHouse(origin, way, laBocaHouseA, 1.0, hit);
  laBocaHouse(origin, way, laBocaHouseB, 0.0, hit);
  laBocaHouse(origin, way, laBocaHouseC, 2.0, hit);
  laBocaHouse(origin, way, laBocaShed, 3.0, hit);
  laBocaQuayThings(origin, way, hit);
  laBocaBackRow(origin, way, hit);
  laBocaLighter(origin, way, hit);
  laBocaMoored(origin, way, hit);
  laBocaFarSide(origin, way, hit);
  return hit;
}
