// The old townhouse at night in the snow: its tall front (thing 2) of ochre plaster between dark timbers over a
// stone plinth, twenty-four little doors in four rows of six, behind each a niche lit from within with a tiny
// scene of its own (a fir, a candle, a star, a bell, a little house, a parcel); a cornice (thing 6) and a
// stepped gable against the night, neighbours (things 3 and 4) with lit windows and snow on their roofs, the
// steps (thing 1), two lanterns on posts and a street lamp (thing 5), all on a snowy street (thing 0) under a
// sky of stars. The doors themselves are the live draw's, swinging open onto these niches.
#include "paintingShapes.glsl"
#include "festiveShapes.glsl"

const int kDoorColumns = 6, kDoorRows = 4;
const float kNicheDepth = 0.34;

vec3 houseFoot() { return row(15 + 2).xyz; }
vec3 houseSize() { return thingSizeOf(2); }
float houseFace() { return houseFoot().z + 0.5 * houseSize().z; }

// The door cells on the front: the lower left corner of the grid and a cell's size (x across, y up), as the
// live draw lays them; each door fills the middle 0.7 by 0.76 of its cell.
vec2 cellsLow() { return vec2(houseFoot().x - 0.42 * houseSize().x, 0.9); }
vec2 cellSize() { return vec2(0.84 * houseSize().x / float(kDoorColumns), (houseSize().y - 1.4) / float(kDoorRows)); }
void doorOpening(int column, int row_, out vec2 low, out vec2 high) {
  const vec2 corner = cellsLow() + cellSize() * vec2(column, row_);
  low = corner + cellSize() * vec2(0.15, 0.12);
  high = corner + cellSize() * vec2(0.85, 0.88);
}

// The niche behind the door of the cell the point p (x, y) lies in, if any: its column and row, else (-1, -1).
ivec2 nicheCell(vec2 p) {
  const vec2 grid = (p - cellsLow()) / cellSize();
  const ivec2 cell = ivec2(floor(grid));
  if (any(lessThan(cell, ivec2(0))) || cell.x >= kDoorColumns || cell.y >= kDoorRows) return ivec2(-1);
  const vec2 inCell = fract(grid);
  return all(greaterThan(inCell, vec2(0.15, 0.12))) && all(lessThan(inCell, vec2(0.85, 0.88))) ? cell : ivec2(-1);
}

// One niche: its walls (material 20, the back glowing) and the little scene standing in it (21 to 26).
void niche(vec3 o, vec3 w, ivec2 cell, inout FestiveNear near) {
  vec2 low, high;
  doorOpening(cell.x, cell.y, low, high);
  const float face = houseFace(), back = face - kNicheDepth;
  // The niche as the inside of a box: the far wall the ray leaves through.
  const vec3 lo3 = vec3(low, back), hi3 = vec3(high, face + 0.5);
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (lo3 - o) * inverse, t1 = (hi3 - o) * inverse;
  const vec3 far = max(t0, t1);
  const float leave = min(min(far.x, far.y), far.z);
  if (leave > 1e-4 && leave < near.t) {
    const vec3 p = o + w * leave;
    const vec3 n = far.x <= leave + 1e-6 ? vec3(-sign(w.x), 0, 0) : far.y <= leave + 1e-6 ? vec3(0, -sign(w.y), 0) : vec3(0, 0, 1);
    if (p.z < face - 1e-3) near = FestiveNear(leave, n, 20, p);
  }
  const int kind = (cell.x * 5 + cell.y * 3) % 6;
  const vec3 foot = vec3(0.5 * (low.x + high.x), low.y, back + 0.45 * kNicheDepth);
  const float h = high.y - low.y;
  if (kind == 0) {  // a little fir on a tub
    festiveCylinder(o, w, foot, 0.05, 0.06, 24, near);
    festiveCone(o, w, foot + vec3(0.0, 0.06, 0.0), 0.15, 0.0, 0.45 * h, 21, near);
  } else if (kind == 1) {  // a candle on a dish
    festiveCylinder(o, w, foot, 0.1, 0.02, 25, near);
    festiveCylinder(o, w, foot, 0.035, 0.32 * h, 22, near);
    festiveSphere(o, w, foot + vec3(0.0, 0.32 * h + 0.035, 0.0), 0.025, 26, near);
  } else if (kind == 2) {  // a star on a stand
    festiveCylinder(o, w, foot, 0.012, 0.35 * h, 25, near);
    festiveSphere(o, w, foot + vec3(0.0, 0.45 * h, 0.0), 0.08, 23, near);
  } else if (kind == 3) {  // a bell
    festiveCone(o, w, foot + vec3(0.0, 0.18 * h, 0.0), 0.13, 0.05, 0.22 * h, 23, near);
    festiveSphere(o, w, foot + vec3(0.0, 0.15 * h, 0.0), 0.035, 25, near);
  } else if (kind == 4) {  // a little house with a lit window
    festiveBox(o, w, foot - vec3(0.12, 0.0, 0.06), foot + vec3(0.12, 0.18, 0.06), 22, near);
    festiveRoof(o, w, foot + vec3(-0.14, 0.18, -0.08), foot + vec3(0.14, 0.3, 0.08), 24, near);
  } else {  // a parcel tied with ribbon
    festiveBox(o, w, foot - vec3(0.12, 0.0, 0.08), foot + vec3(0.12, 0.2, 0.08), 21, near);
    festiveSphere(o, w, foot + vec3(0.0, 0.22, 0.0), 0.035, 23, near);
  }
}

void townhouse(vec3 o, vec3 w, inout FestiveNear near) {
  const vec3 foot = houseFoot(), s = houseSize();
  const float face = houseFace(), rear = foot.z - 0.5 * s.z;
  const float left = foot.x - 0.5 * s.x, right = foot.x + 0.5 * s.x;
  if (!shapeCrosses(o, w, vec3(left - 0.3, 0.0, rear), vec3(right + 0.3, s.y + 3.0, face + 0.4), near.t)) return;
  // The front as a solid with the niches cut in: a ray meeting it inside an opening goes on into the niche.
  FestiveNear front = near;
  festiveBox(o, w, vec3(left, 0.0, rear), vec3(right, s.y, face), 1, front);
  const bool fromNiche = o.z < face && o.z > face - kNicheDepth - 1e-3 && nicheCell(o.xy).x >= 0;
  if (fromNiche) {
    niche(o, w, nicheCell(o.xy), near);
  } else if (front.t < near.t) {
    const ivec2 cell = abs(front.normal.z) > 0.5 ? nicheCell(front.at.xy) : ivec2(-1);
    if (cell.x >= 0) {
      niche(o, w, cell, near);
    } else {
      near = front;
    }
  }
  // Sills under each door, the plinth, the cornice and the stepped gable with snow on its steps.
  for (int r = 0; r < kDoorRows; ++r) {
    vec2 low, high;
    doorOpening(0, r, low, high);
    const float x0 = cellsLow().x, x1 = x0 + cellSize().x * float(kDoorColumns);
    festiveBox(o, w, vec3(x0, low.y - 0.06, face), vec3(x1, low.y, face + 0.07), 2, near);
    festiveBox(o, w, vec3(x0, low.y, face + 0.02), vec3(x1, low.y + 0.04, face + 0.07), 5, near);
  }
  festiveBox(o, w, vec3(left - 0.05, 0.0, face), vec3(right + 0.05, 0.75, face + 0.06), 3, near);
  if (thingShown(6)) {
    const vec3 c = row(15 + 6).xyz, cs = thingSizeOf(6);
    festiveBox(o, w, vec3(c.x - 0.5 * cs.x, c.y, face - 0.1), vec3(c.x + 0.5 * cs.x, c.y + cs.y, face + 0.18), 2, near);
    festiveBox(o, w, vec3(c.x - 0.5 * cs.x, c.y + cs.y, face), vec3(c.x + 0.5 * cs.x, c.y + cs.y + 0.05, face + 0.16), 5, near);
  }
  const float gableFoot = s.y + 0.3;
  for (int k = 0; k < 6; ++k) {
    const float halfWidth = 0.5 * s.x - 0.36 * float(k), y0 = gableFoot + 0.42 * float(k);
    festiveBox(o, w, vec3(foot.x - halfWidth, y0, rear), vec3(foot.x + halfWidth, y0 + 0.42, face - 0.05), 1, near);
    festiveBox(o, w, vec3(foot.x - halfWidth - 0.04, y0 + 0.42, face - 0.1), vec3(foot.x + halfWidth + 0.04, y0 + 0.47, face),
               k == 5 ? 5 : 2, near);
  }
  // A round attic window, lit.
  if (abs(w.z) > 1e-6) {
    const float t = (face - 0.049 - o.z) / w.z;
    const vec3 p = o + w * t;
    if (t > 1e-4 && t < near.t && length(p.xy - vec2(foot.x, gableFoot + 1.0)) < 0.3) near = FestiveNear(t, vec3(0, 0, 1), 6, p);
  }
}

void neighbours(vec3 o, vec3 w, inout FestiveNear near) {
  for (int i = 3; i <= 4; ++i) {
    if (!thingShown(i)) continue;
    const vec3 f = row(15 + i).xyz, s = thingSizeOf(i);
    const vec3 low = f - vec3(0.5 * s.x, 0.0, 0.5 * s.z), high = f + vec3(0.5 * s.x, s.y, 0.5 * s.z);
    if (!shapeCrosses(o, w, low - vec3(0.2, 0.0, 0.2), high + vec3(0.2, 2.2, 0.4), near.t)) continue;
    festiveBox(o, w, low, high, 10 + i, near);
    festiveRoof(o, w, vec3(low.x - 0.1, high.y, low.z - 0.2), vec3(high.x + 0.1, high.y + 0.9, high.z + 0.3), 9, near);
    festiveBox(o, w, vec3(low.x, high.y - 0.3, high.z), vec3(high.x, high.y, high.z + 0.15), 2, near);
  }
}

void street(vec3 o, vec3 w, inout FestiveNear near) {
  if (w.y < 0.0) {
    const float t = -o.y / w.y;
    if (t > 1e-4 && t < near.t) near = FestiveNear(t, vec3(0, 1, 0), 7, o + w * t);
  }
  // The pavement's kerb and the steps up to the front.
  festiveBox(o, w, vec3(-12.0, 0.0, houseFace()), vec3(12.0, 0.12, houseFace() + 1.6), 8, near);
  if (thingShown(1)) {
    const vec3 c = row(15 + 1).xyz, s = thingSizeOf(1);
    for (int k = 0; k < 3; ++k) {
      const float y = s.y * float(k + 1) / 3.0, zFront = c.z + 0.5 * s.z - s.z * float(k) / 3.0;
      festiveBox(o, w, vec3(c.x - 0.5 * s.x, 0.0, c.z - 0.5 * s.z - 0.3), vec3(c.x + 0.5 * s.x, y, zFront), 8, near);
    }
  }
  // The lanterns' posts and the street lamp's pole; each lamp's cap.
  for (int l = 0; l < 3; ++l) {
    if (!lampOn(l)) continue;
    const vec3 lamp = lampPlace(l);
    const float r = row(9 + l).w;
    festiveCylinder(o, w, vec3(lamp.x, 0.0, lamp.z), l == 2 ? 0.06 : 0.04, lamp.y - r - 0.02, 10, near);
    festiveCone(o, w, lamp + vec3(0.0, r, 0.0), r + 0.1, 0.02, 0.16, 10, near);
  }
  // The night sky all round.
  festiveBox(o, w, vec3(-80.0, -1.0, -81.0), vec3(80.0, 80.0, -80.0), 30, near);
  festiveBox(o, w, vec3(-80.0, -1.0, 80.0), vec3(80.0, 80.0, 81.0), 30, near);
  festiveBox(o, w, vec3(-81.0, -1.0, -80.0), vec3(-80.0, 80.0, 80.0), 30, near);
  festiveBox(o, w, vec3(80.0, -1.0, -80.0), vec3(81.0, 80.0, 80.0), 30, near);
  festiveBox(o, w, vec3(-80.0, 80.0, -80.0), vec3(80.0, 81.0, 80.0), 30, near);
}

vec3 plaster(vec3 p, vec3 tint) {
  vec3 c = tint * (0.85 + 0.15 * festiveFbm(p * 5.0));
  // Dark timber rails between the floors.
  const float y = fract((p.y - cellsLow().y) / cellSize().y);
  const float rail = p.y > cellsLow().y - 0.05 ? step(y, 0.05) + step(0.95, y) : 0.0;
  return mix(c, vec3(0.2, 0.12, 0.07), clamp(rail, 0.0, 1.0));
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  FestiveNear near = festiveNone();
  street(origin, way, near);
  neighbours(origin, way, near);
  townhouse(origin, way, near);
  const vec3 p = near.at;
  vec3 albedo = vec3(0.5), emission = vec3(0.0);
  float mirror = 0.0;
  const int m = near.material;
  if (m == 0) return festiveWithBulbs(dioramaMiss(), origin, way, bulbs);
  if (m == 1) {
    albedo = p.y > houseSize().y ? vec3(0.7, 0.55, 0.36) * (0.85 + 0.15 * festiveFbm(p * 5.0)) : plaster(p, vec3(0.78, 0.58, 0.3));
    if (abs(near.normal.z) < 0.5) albedo *= 0.8;
  } else if (m == 2) {
    albedo = vec3(0.62, 0.6, 0.55);
  } else if (m == 3) {  // the stone plinth in courses
    const vec2 q = vec2(p.x / 0.5 + 0.5 * step(0.5, fract(p.y / 0.5)), p.y / 0.25);
    albedo = (fract(q.x) < 0.04 || fract(q.y) < 0.06 ? vec3(0.3) : vec3(0.45, 0.43, 0.4)) * (0.8 + 0.3 * festiveCell(floor(q)));
  } else if (m == 5 || m == 7 || m == 9) {  // snow: on sills, on the street with its ruts, on the roofs
    albedo = festiveSnow(p * (m == 7 ? 0.6 : 1.0));
    if (m == 7) albedo *= 1.0 - 0.25 * exp(-pow((abs(p.x) - 1.0) / 0.15, 2.0)) * step(houseFace() + 1.6, p.z);
    if (m == 9 && near.normal.y < 0.2) albedo = vec3(0.3, 0.15, 0.1);
  } else if (m == 6) {
    albedo = vec3(0.1);
    if (tracesLamps()) emission = vec3(1.0, 0.65, 0.3) * 2.0;
  } else if (m == 8) {
    albedo = vec3(0.5, 0.5, 0.52) * (0.8 + 0.2 * festiveNoise(p * 10.0));
    if (near.normal.y > 0.5) albedo = festiveSnow(p);
  } else if (m == 10) {
    albedo = vec3(0.08);
    mirror = 0.2;
  } else if (m == 13 || m == 14) {  // the neighbours: plaster and windows, some lit
    albedo = (m == 13 ? vec3(0.5, 0.55, 0.6) : vec3(0.62, 0.42, 0.38)) * (0.85 + 0.15 * festiveFbm(p * 4.0));
    const vec2 q = vec2(p.x / 1.1, (p.y - 0.9) / 1.4);
    const vec2 f = fract(q);
    if (abs(near.normal.z) > 0.5 && p.y > 0.9 && abs(f.x - 0.5) < 0.22 && abs(f.y - 0.5) < 0.3) {
      albedo = vec3(0.05);
      const float lit = festiveCell(floor(q) + float(m) * 13.0);
      if (lit < 0.45 && tracesLamps()) emission = vec3(1.0, 0.6, 0.28) * (0.8 + 1.5 * lit);
    }
  } else if (m == 20) {  // the niche: warm walls glowing from a lamp inside
    albedo = vec3(0.8, 0.62, 0.4);
    const float up = clamp((p.y - floor((p.y - cellsLow().y) / cellSize().y) * cellSize().y - cellsLow().y) / cellSize().y, 0.0, 1.0);
    if (tracesLamps()) emission = vec3(1.0, 0.6, 0.25) * (1.4 + 1.6 * up) * (near.normal.z > 0.5 ? 1.0 : 0.6);
  } else if (m == 21) {
    albedo = vec3(0.08, 0.3, 0.12);
  } else if (m == 22) {
    albedo = vec3(0.9, 0.85, 0.75);
  } else if (m == 23) {
    albedo = vec3(0.9, 0.7, 0.25);
    mirror = 0.4;
  } else if (m == 24) {
    albedo = vec3(0.55, 0.1, 0.08);
  } else if (m == 25) {
    albedo = vec3(0.6, 0.55, 0.5);
  } else if (m == 26) {
    albedo = vec3(1.0);
    if (tracesLamps()) emission = vec3(1.0, 0.8, 0.4) * 8.0;
  } else if (m == 30) {  // the sky: deep blue with stars
    albedo = vec3(0.0);
    if (tracesFarLight()) {
      const vec3 d = normalize(p - vec3(0.0, 0.0, houseFace()));
      emission = mix(vec3(0.03, 0.04, 0.08), vec3(0.005, 0.01, 0.03), clamp(d.y * 2.0, 0.0, 1.0));
      const vec2 starCell = vec2(atan(d.x, -d.z), d.y) * 180.0;
      if (festiveCell(floor(starCell)) < 0.02 && length(fract(starCell) - 0.5) < 0.2 && d.y > 0.05) emission += vec3(0.6);
    }
  }
  return festiveWithBulbs(festiveLit(near, albedo, emission, mirror), origin, way, bulbs);
}
