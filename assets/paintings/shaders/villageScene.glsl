// The model village under the Christmas tree: a board of cotton snow on a felt skirt on the floorboards, the
// little houses (things 4 to 7, 9 and 10) with pitched snowy roofs and lit windows, a church with its spire, a
// mill with its sails, a frozen pond in the middle, the tree's trunk rising among them (thing 3) and its lowest
// boughs spreading overhead, branch by branch, with their lights, wrapped presents beyond, and the train's round
// track laid on the cotton. The train, the skater and the hung ornaments are the live draw's.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"
#include "villageHeld.glsl"

const int kBoughTiers = 4;
const float kBoardTop = 0.027;
const float kTrackRadius = 0.4457;

vec3 treeFoot() { return vec3(row(15 + 3).x, 0.0, row(15 + 3).z); }
// Bough tier k: the height of its tips, the height where it meets the trunk, and its reach. The branches slope
// down from the trunk, so that the eye low under them sees their tips dip into the picture.
vec3 bough(int k) { return villageLowestBough + float(k) * vec3(0.17, 0.17, -0.15); }

// Whether a point of a bough's skirt is needles (else a gap between its branches, where the tier above and the
// dark show through), with how far out it is and how far across its branch (0 along its middle, 1 at its edge).
bool onBranch(vec3 q, int k, out float outward, out float across) {
  const float a = atan(q.z, q.x) / (2.0 * dioramaPi) + 0.5, r = length(q.xz);
  outward = r / bough(k).z;
  const float n = 13.0 + 3.0 * float(k);
  const float ragged = 0.16 * festiveNoise(vec3(a * 90.0, r * 60.0, float(k)));
  const float width = 0.8 - 0.35 * outward;
  across = (abs(fract(a * n + 0.37 * float(k)) - 0.5) * 2.0 + ragged) / width;
  return across < 1.0;
}

void tree(vec3 o, vec3 w, inout FestiveNear near) {
  const vec3 foot = treeFoot();
  if (!shapeCrosses(o, w, foot + vec3(-0.8, 0.0, -0.8), foot + vec3(0.8, 1.2, 0.8), near.t)) return;
  festiveCylinder(o, w, foot, 0.5 * thingSizeOf(3).x, thingSizeOf(3).y, 30, near);
  for (int k = 0; k < kBoughTiers; ++k) {
    const vec3 b = bough(k);
    vec2 ts;
    vec3 n0, n1;
    festiveConeCrossings(o, w, foot + vec3(0.0, b.x, 0.0), b.z, 0.02, b.y - b.x, ts, n0, n1);
    for (int c = 0; c < 2; ++c) {
      const float t = c == 0 ? ts.x : ts.y;
      if (t >= near.t) break;
      const vec3 p = o + w * t;
      float outward, across;
      if (!onBranch(p - foot, k, outward, across)) continue;
      const vec3 n = c == 0 ? n0 : n1;
      near = FestiveNear(t, dot(n, w) > 0.0 ? -n : n, 31 + k, p);  // seen from below, its underside
      break;
    }
  }
}

// A little house of thing i: walls, a pitched roof along its width, a chimney; the church gets a tower and spire,
// the mill a round tower, a cap and sails.
void house(vec3 o, vec3 w, int i, inout FestiveNear near) {
  if (!thingShown(i)) return;
  const vec3 s = thingSizeOf(i);
  const vec3 lo = thingLocal(i, o), lw = thingLocalWay(i, w);
  const vec3 half_ = vec3(0.5 * s.x, 0.0, 0.5 * s.z);
  const bool church = i == 4, mill = i == 6;
  if (!shapeCrosses(lo, lw, vec3(-0.6 * s.x - 0.06, 0.0, -0.6 * s.z - 0.06), vec3(0.6 * s.x + 0.06, 2.4 * s.y + 0.1, 0.6 * s.z + 0.06),
                      near.t)) {
    return;
  }
  FestiveNear mine = near;
  const float walls = 0.55 * s.y;
  if (mill) {
    festiveCylinder(lo, lw, vec3(0.0), 0.45 * s.x, 0.8 * s.y, 40, mine);
    festiveCone(lo, lw, vec3(0.0, 0.8 * s.y, 0.0), 0.52 * s.x, 0.0, 0.35 * s.y, 42, mine);
    const float hub = 0.82 * s.y, arm = 0.95 * s.y;
    festiveBox(lo, lw, vec3(-0.015, hub - arm, 0.5 * s.x), vec3(0.015, hub + arm, 0.5 * s.x + 0.008), 44, mine);
    festiveBox(lo, lw, vec3(-arm, hub - 0.015, 0.5 * s.x), vec3(arm, hub + 0.015, 0.5 * s.x + 0.008), 44, mine);
  } else {
    festiveBox(lo, lw, -half_, half_ + vec3(0.0, walls, 0.0), 40, mine);
    festiveRoof(lo, lw, vec3(-0.5 * s.x - 0.008, walls, -0.5 * s.z - 0.012), vec3(0.5 * s.x + 0.008, s.y, 0.5 * s.z + 0.012), 42,
                mine);
    festiveBox(lo, lw, vec3(0.25 * s.x, 0.7 * s.y, -0.2 * s.z), vec3(0.25 * s.x + 0.014, 1.05 * s.y, -0.2 * s.z + 0.014), 43,
               mine);
  }
  if (church) {
    const float tw = 0.3 * s.x;
    festiveBox(lo, lw, vec3(-0.5 * s.x - tw, 0.0, -0.5 * tw), vec3(-0.5 * s.x, 1.35 * s.y, 0.5 * tw), 41, mine);
    festiveCone(lo, lw, vec3(-0.5 * s.x - 0.5 * tw, 1.35 * s.y, 0.0), 0.62 * tw, 0.0, 1.0 * s.y, 42, mine);
  }
  if (mine.t < near.t) {
    near = mine;
    near.normal = thingWorldWay(i, mine.normal);
    near.at = o + w * mine.t;
  }
}

// The cotton snow on the board: a disc with soft mounds round its rim, clear of the rails. Its edge slopes gently
// down to the skirt, so that the tree's lights reach it rather than the board's own top shading a wall.
void board(vec3 o, vec3 w, inout FestiveNear near) {
  festiveCylinder(o, w, vec3(0.0, 0.012, 0.0), 0.54, kBoardTop - 0.012, 20, near);
  festiveCone(o, w, vec3(0.0, 0.012, 0.0), 0.62, 0.54, kBoardTop - 0.012, 20, near);
  festiveCylinder(o, w, vec3(0.0), 0.7, 0.012, 21, near);
  if (!shapeCrosses(o, w, vec3(-0.7, -0.05, -0.7), vec3(0.7, 0.09, 0.7), near.t)) return;
  for (int k = 0; k < 14; ++k) {
    const float a = float(k) * 0.4488 + 0.2 * sin(float(k) * 3.1), r = 0.53 + 0.03 * sin(float(k) * 1.7);
    festiveSphere(o, w, vec3(r * cos(a), -0.02, r * sin(a)), 0.06 + 0.025 * fract(float(k) * 0.618), 22, near);
  }
  if (abs(w.y) < 1e-6) return;
  // The pond's ice at the middle.
  float t = (kBoardTop + 0.0005 - o.y) / w.y;
  vec3 p = o + w * t;
  if (t > 1e-4 && t < near.t && length(p.xz / vec2(0.075, 0.05)) < 1.0) near = FestiveNear(t, vec3(0, 1, 0), 23, p);
  // The train's round track: two steel rails on dark sleepers.
  t = (kBoardTop + 0.006 - o.y) / w.y;
  p = o + w * t;
  if (t > 1e-4 && t < near.t && abs(abs(length(p.xz) - kTrackRadius) - 0.016) < 0.0018) {
    near = FestiveNear(t, vec3(0, 1, 0), 24, p);
    return;
  }
  t = (kBoardTop + 0.003 - o.y) / w.y;
  p = o + w * t;
  if (t > 1e-4 && t < near.t && abs(length(p.xz) - kTrackRadius) < 0.026 &&
      fract(atan(p.z, p.x) * kTrackRadius / 0.018) < 0.45) {
    near = FestiveNear(t, vec3(0, 1, 0), 25, p);
  }
}

// Cotton snow: white, in soft lumps, its fibres scattering the light round so that a lump's side away from the
// tree's lights still glows; a few glinting flecks give the tree's light back.
void cottonSnow(vec3 p, inout vec3 normal, out vec3 albedo, inout vec3 emission) {
  albedo = vec3(0.93, 0.94, 0.97) * (0.9 + 0.1 * festiveNoise(p * 300.0));
  const vec3 lump = vec3(festiveNoise(p * 25.0), 0.0, festiveNoise(p * 25.0 + 5.0)) - vec3(0.5, 0.0, 0.5);
  const vec3 fibre = vec3(festiveNoise(p * 140.0), 0.0, festiveNoise(p * 140.0 + 3.0)) - vec3(0.5, 0.0, 0.5);
  normal = normalize(normal + 0.9 * lump + 0.25 * fibre + vec3(0.0, 0.9, 0.0));
  const float fleck = festiveCell(floor(p.xz * 450.0 + p.y * vec2(311.0, 173.0)));
  if (fleck < 0.012 && tracesLamps()) emission = mix(vec3(1.0, 0.9, 0.7), vec3(0.75, 0.85, 1.0), fleck * 80.0) * 2.0;
}

void room(vec3 o, vec3 w, inout FestiveNear near) {
  if (w.y < 0.0) {
    const float t = -o.y / w.y;
    if (t > 1e-4 && t < near.t) near = FestiveNear(t, vec3(0, 1, 0), 1, o + w * t);
  }
  festiveBox(o, w, vec3(-4.0, 0.0, -1.7), vec3(4.0, 3.0, -1.6), 2, near);
  festiveBox(o, w, vec3(-4.0, 0.0, -1.6), vec3(4.0, 0.12, -1.58), 3, near);
  // The presents.
  if (thingShown(8)) {
    const vec3 s = thingSizeOf(8);
    const vec3 lo = thingLocal(8, o), lw = thingLocalWay(8, w);
    FestiveNear mine = near;
    festiveBox(lo, lw, vec3(-0.5 * s.x, 0.0, -0.5 * s.z), vec3(0.1 * s.x, s.y, 0.5 * s.z), 50, mine);
    festiveBox(lo, lw, vec3(0.15 * s.x, 0.0, -0.3 * s.z), vec3(0.55 * s.x, 0.6 * s.y, 0.25 * s.z), 51, mine);
    if (mine.t < near.t) near = FestiveNear(mine.t, thingWorldWay(8, mine.normal), mine.material, o + w * mine.t);
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  FestiveNear near = festiveNone();
  room(origin, way, near);
  board(origin, way, near);
  if (shapeCrosses(origin, way, vec3(-0.6, kBoardTop - 0.01, -0.6), vec3(0.6, 0.35, 0.6), near.t)) {
    for (int i = 4; i <= 11; ++i) {
      if (i != 8) house(origin, way, i, near);
    }
  }
  tree(origin, way, near);
  const vec3 p = near.at;
  vec3 albedo = vec3(0.5), emission = vec3(0.0);
  float mirror = 0.0;
  const int m = near.material;
  if (m == 0) return festiveWithBulbs(dioramaMiss(), origin, way, bulbs);
  if (m == 1) {  // floorboards
    const float plank = floor(p.x / 0.14);
    albedo = festiveWood(vec3(p.z + 3.0 * festiveCell(vec2(plank, 1.0)), p.x * 3.0, p.y), vec3(0.4, 0.24, 0.12), vec3(0.22, 0.12, 0.06));
    albedo *= fract(p.x / 0.14) < 0.03 ? 0.4 : 1.0;
    mirror = 0.06;
  } else if (m == 2) {  // the far wall's striped paper
    albedo = mix(vec3(0.35, 0.12, 0.1), vec3(0.42, 0.3, 0.18), step(0.5, fract(p.x * 6.0))) * (0.85 + 0.15 * festiveNoise(p * 30.0));
  } else if (m == 3) {
    albedo = vec3(0.3, 0.2, 0.12);
  } else if (m == 20 || m == 22 || (m == 21 && length(p.xz) < 0.655)) {  // cotton snow
    cottonSnow(p, near.normal, albedo, emission);
  } else if (m == 21) {  // the felt skirt's edge showing past the cotton
    albedo = vec3(0.5, 0.04, 0.05) * (0.85 + 0.3 * festiveNoise(p * 80.0));
  } else if (m == 23) {
    albedo = vec3(0.65, 0.75, 0.85);
    mirror = 0.7;
  } else if (m == 24) {  // the rails' steel
    albedo = vec3(0.5, 0.5, 0.52);
    mirror = 0.35;
  } else if (m == 25) {  // the sleepers
    albedo = vec3(0.22, 0.13, 0.07) * (0.8 + 0.3 * festiveNoise(p * 300.0));
  } else if (m == 30) {
    albedo = festiveWood(p.yxz * vec3(1.0, 3.0, 3.0), vec3(0.3, 0.2, 0.12), vec3(0.15, 0.09, 0.05));
  } else if (m >= 31 && m <= 34) {  // needles, with the tree's lights strung along the branches
    const vec3 q = p - treeFoot();
    const float a = atan(q.z, q.x), r = length(q.xz);
    float outward, across;
    onBranch(q, m - 31, outward, across);
    // Each branch darker towards its edges, where its needles thin out, and its twig a brown line down the middle.
    albedo = mix(vec3(0.02, 0.09, 0.04), vec3(0.07, 0.22, 0.09), festiveNoise(p * 120.0)) * (1.1 - 0.6 * across * across);
    albedo = across < 0.08 ? vec3(0.12, 0.08, 0.05) : albedo;
    near.normal = normalize(near.normal + 0.5 * (vec3(festiveNoise(p * 90.0), festiveNoise(p * 90.0 + 7.0), festiveNoise(p * 90.0 + 2.0)) - 0.5));
    const vec2 cell = vec2(a * 9.0 + float(m) * 1.7, r * 16.0);
    const float pick = festiveCell(floor(cell));
    const vec2 inCell = fract(cell) - 0.5;
    if (pick < 0.12 && length(inCell * vec2(1.0, 1.6)) < 0.16 && tracesLamps()) {
      const vec3 lights[4] = vec3[4](vec3(1.0, 0.55, 0.2), vec3(1.0, 0.2, 0.15), vec3(0.3, 0.9, 0.35), vec3(0.35, 0.5, 1.0));
      emission = lights[int(pick * 33.4) % 4] * 2.0;
    }
  } else if (m == 40 || m == 41) {  // whitewashed walls with lit windows
    albedo = (m == 40 ? vec3(0.82, 0.78, 0.68) : vec3(0.62, 0.6, 0.58)) * (0.85 + 0.15 * festiveNoise(p * 200.0));
    const float across = dot(p.xz, vec2(-near.normal.z, near.normal.x));
    const vec2 cell = vec2(fract(across / 0.03), p.y / 0.045);
    if (abs(near.normal.y) < 0.5 && abs(cell.x - 0.5) < 0.28 && fract(cell.y) > 0.3 && fract(cell.y) < 0.85 && p.y > 0.03 + kBoardTop) {
      albedo = vec3(0.2, 0.15, 0.1);
      if (tracesLamps()) emission = vec3(1.0, 0.6, 0.25) * 8.0;
    }
  } else if (m == 42) {  // roofs under snow, their eaves showing
    albedo = near.normal.y > 0.3 ? festiveSnow(p * 3.0) : vec3(0.35, 0.12, 0.08);
  } else if (m == 43) {
    albedo = vec3(0.4, 0.16, 0.1);
  } else if (m == 44) {
    albedo = vec3(0.55, 0.45, 0.32);
  } else if (m == 50 || m == 51) {  // wrapping paper and a gold ribbon
    const vec3 q = thingLocal(8, p);
    const bool ribbon = abs(q.x - (m == 50 ? -0.2 : 0.35) * thingSizeOf(8).x) < 0.015 || abs(q.z) < 0.015;
    albedo = ribbon ? vec3(0.8, 0.6, 0.2) : m == 50 ? vec3(0.12, 0.3, 0.16) : vec3(0.55, 0.06, 0.08);
    mirror = ribbon ? 0.3 : 0.0;
  }
  return festiveWithBulbs(festiveLit(near, albedo, emission, mirror), origin, way, bulbs);
}
