// The model village under the Christmas tree: a board of cotton snow on a red felt skirt on the floorboards, the
// little houses (things 4 to 7, 9 and 10) with pitched snowy roofs and lit windows, a church with its spire, a
// mill with its sails, a frozen pond in the middle, the tree's trunk rising among them (thing 3) and its lowest
// boughs spreading overhead with their lights, and wrapped presents beyond. The train, its rails, the skater and
// the hung ornaments are the live draw's.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"

const int kBoughTiers = 4;
const float kBoardTop = 0.027;

vec3 treeFoot() { return vec3(row(15 + 3).x, 0.0, row(15 + 3).z); }
// Bough tier k: the height of its tips, the height where it meets the trunk, and its reach.
vec3 bough(int k) {
  const float f = float(k);
  return vec3(0.3 + 0.19 * f, 0.43 + 0.19 * f, 0.78 - 0.15 * f);
}

// Whether a point of a bough's skirt is needles (else a gap between its branches), with how far out it is.
bool onBranch(vec3 q, int k, out float outward) {
  const float a = atan(q.z, q.x) / (2.0 * dioramaPi) + 0.5, r = length(q.xz);
  outward = r / bough(k).z;
  const float n = 17.0 + 3.0 * float(k);
  const float across = abs(fract(a * n + 0.37 * float(k)) - 0.5) * 2.0;
  const float ragged = 0.12 * festiveNoise(vec3(a * 60.0, r * 40.0, float(k)));
  return across + ragged < 1.25 - 0.6 * smoothstep(0.6, 1.0, outward);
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
      float outward;
      if (!onBranch(p - foot, k, outward)) continue;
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

// The cotton snow on the board: a disc with soft mounds round its rim, clear of the rails.
void board(vec3 o, vec3 w, inout FestiveNear near) {
  festiveCylinder(o, w, vec3(0.0, 0.012, 0.0), 0.56, kBoardTop - 0.012, 20, near);
  festiveCylinder(o, w, vec3(0.0), 0.7, 0.012, 21, near);
  if (!shapeCrosses(o, w, vec3(-0.7, -0.05, -0.7), vec3(0.7, 0.09, 0.7), near.t)) return;
  for (int k = 0; k < 14; ++k) {
    const float a = float(k) * 0.4488 + 0.2 * sin(float(k) * 3.1), r = 0.53 + 0.03 * sin(float(k) * 1.7);
    festiveSphere(o, w, vec3(r * cos(a), -0.02, r * sin(a)), 0.06 + 0.025 * fract(float(k) * 0.618), 22, near);
  }
  // The pond's ice at the middle.
  if (abs(w.y) > 1e-6) {
    const float t = (kBoardTop + 0.0005 - o.y) / w.y;
    const vec3 p = o + w * t;
    if (t > 1e-4 && t < near.t && length(p.xz / vec2(0.075, 0.05)) < 1.0) near = FestiveNear(t, vec3(0, 1, 0), 23, p);
  }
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
  } else if (m == 20 || m == 22) {  // cotton snow: soft, with a fibrous sparkle
    albedo = vec3(0.86, 0.9, 1.0) * (0.9 + 0.1 * festiveNoise(p * 300.0));
    near.normal = normalize(near.normal + 0.3 * (vec3(festiveNoise(p * 70.0), 0.5, festiveNoise(p * 70.0 + 3.0)) - 0.5));
  } else if (m == 21) {  // the felt skirt with its white hem
    const float r = length(p.xz);
    albedo = r > 0.64 ? vec3(0.85, 0.85, 0.82) : vec3(0.5, 0.04, 0.05) * (0.85 + 0.3 * festiveNoise(p * 80.0));
  } else if (m == 23) {
    albedo = vec3(0.65, 0.75, 0.85);
    mirror = 0.7;
  } else if (m == 30) {
    albedo = festiveWood(p.yxz * vec3(1.0, 3.0, 3.0), vec3(0.3, 0.2, 0.12), vec3(0.15, 0.09, 0.05));
  } else if (m >= 31 && m <= 34) {  // needles, with the tree's lights strung along the branches
    const vec3 q = p - treeFoot();
    const float a = atan(q.z, q.x), r = length(q.xz);
    albedo = mix(vec3(0.02, 0.09, 0.04), vec3(0.06, 0.2, 0.08), festiveNoise(p * 120.0));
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
