// The sitting room with the bay window, shared by the two bay-window paintings: plastered walls over a panelled
// dado, a plank floor and a rug, a sofa and an armchair turned to the tree, and the bay with its window seat,
// cushions and curtains; in front of the bay the tree, its tiers hung with small lights and a star at the top.
// What lies beyond the glass is each painting's own `bayOutdoors`. Include after shapeDistances.glsl.
#include "bayPanes.glsl"

// The tree stands where its framing thing (3) stands, so that its live lights hang on it.
#define kTreeFoot (row(18).xyz)

DioramaHit bayOutdoors(vec3 origin, vec3 way, bool bulbs, bool fromInside);

const float kTreeTop = 1.8, kTreeSkirt = 0.18, kTreeRadius = 0.72;
const int kTreeGroup = 0;

const vec3 kPlaster = vec3(0.62, 0.5, 0.38), kDado = vec3(0.3, 0.16, 0.1), kCeiling = vec3(0.7, 0.64, 0.55);
const vec3 kSashPaint = vec3(0.78, 0.75, 0.68), kVelvet = vec3(0.42, 0.06, 0.07), kLinen = vec3(0.66, 0.6, 0.5);

// The tree's tiers: the radius at a height shrinks to the top and steps back at each of six tiers.
float treeRadius(float y) {
  const float up = clamp((y - kTreeSkirt) / (kTreeTop - kTreeSkirt), 0.0, 1.0);
  return kTreeRadius * (1.0 - up) * (0.75 + 0.25 * fract(up * 6.0));
}

float treeShape(vec3 p) {
  const vec3 q = p - kTreeFoot;
  const float boughs = 0.035 * shapeNoise(q * 14.0) + 0.02 * sin(atan(q.z, q.x) * 11.0 + q.y * 9.0);
  const float d = (length(q.xz) - treeRadius(q.y) + boughs) * 0.45;
  return max(d, max(kTreeSkirt - q.y, q.y - kTreeTop));
}

// The small lights hung on the tree: where the point p of its needles holds one, its colour, else zero.
vec3 treeBulb(vec3 p) {
  const vec3 q = p - kTreeFoot;
  const float up = (q.y - kTreeSkirt) / (kTreeTop - kTreeSkirt);
  const float around = atan(q.z, q.x) / 6.2831853 + 0.5;
  const vec2 cell = vec2(around * 13.0 + up * 3.0, up * 15.0);
  const vec2 id = floor(cell), f = fract(cell) - 0.5;
  const float jitter = float(dioramaHash(uint(id.x + 40.0 * id.y + 991.0)) >> 8) / 16777216.0;
  const float r = max(treeRadius(q.y), 0.05);
  const vec2 metres = (f - vec2(0.3 * (jitter - 0.5), 0.0)) * vec2(6.2831853 * r / 13.0, (kTreeTop - kTreeSkirt) / 15.0);
  const float d = length(metres);
  if (d > 0.022) return vec3(0.0);
  const vec3 warm = jitter < 0.7 ? vec3(1.0, 0.72, 0.36) : jitter < 0.85 ? vec3(1.0, 0.35, 0.22) : vec3(0.5, 0.62, 1.0);
  return warm * (14.0 * (1.0 - d / 0.026));
}

// Near the tree, needles lit from within by the lights among them.
DioramaHit treeSurface(vec3 p, vec3 normal, float t, bool bulbs) {
  const vec3 q = p - kTreeFoot;
  const float shade = 0.6 + 0.5 * shapeNoise(q * 40.0);
  DioramaHit hit = dioramaSurface(t, normal, vec3(0.05, 0.16, 0.07) * shade);
  const vec3 bulb = treeBulb(p);
  if (dot(bulb, bulb) > 0.0) {
    hit.albedo = vec3(0.9);
    hit.emission = shapeGlow(bulbs, bulb);
  } else {
    hit.emission = shapeGlow(bulbs, vec3(1.0, 0.55, 0.2) * 0.06 * shade);
  }
  return hit;
}

bool insideBay(vec3 p) {
  if (p.z > kBayWall || p.y < 0.0 || p.y > kBayTop) return false;
  for (int f = 0; f < 3; ++f) {
    vec2 from, to;
    bayFace(f, from, to);
    if (dot(p.xz - from, bayFaceNormal(f)) < -1e-3) return false;
  }
  return true;
}

// The room's walls, floor and ceiling as a ray from inside meets them; `opening` when it leaves through the bay's
// opening instead.
DioramaHit bayRoomWalls(vec3 origin, vec3 way, out bool opening) {
  float enter, leave;
  shapeSpan(origin, way, vec3(-3.0, 0.0, kBayWall), vec3(3.0, 2.7, 4.6), enter, leave);
  const vec3 at = origin + way * leave;
  opening = at.z < kBayWall + 1e-3 && abs(at.x) < kBayOpening && at.y > kBaySill - 0.21 && at.y < kBayTop;
  if (opening) return dioramaMiss();
  const vec3 n = at.y < 1e-3 ? vec3(0, 1, 0) : at.y > 2.7 - 1e-3 ? vec3(0, -1, 0) : at.x < -3.0 + 1e-3 ? vec3(1, 0, 0)
               : at.x > 3.0 - 1e-3 ? vec3(-1, 0, 0) : at.z < kBayWall + 1e-3 ? vec3(0, 0, 1) : vec3(0, 0, -1);
  vec3 albedo = kPlaster * (0.92 + 0.08 * shapeNoise(at * 3.0));
  if (n.y > 0.5) {
    const float plank = floor(at.x * 6.0);
    albedo = vec3(0.3, 0.17, 0.09) * (0.75 + 0.35 * fract(sin(plank * 12.9898) * 43758.5)) *
             (0.85 + 0.15 * shapeNoise(vec3(at.x * 6.0, 0.0, at.z * 0.7)));
    if (fract(at.x * 6.0) < 0.04) albedo *= 0.5;
  } else if (n.y < -0.5) {
    albedo = kCeiling;
  } else if (at.y < 0.9) {
    albedo = kDado * (abs(fract((n.z != 0.0 ? at.x : at.z) * 1.25) - 0.5) > 0.44 || abs(at.y - 0.45) > 0.38 ? 0.7 : 1.0);
    if (at.y > 0.86) albedo = kSashPaint * 0.8;  // the dado rail
  } else if (at.y > 2.6) {
    albedo = kSashPaint;  // the cornice
  }
  if (at.y < 0.1) albedo = kDado * 0.6;  // the skirting
  // The painted surround of the opening, and the seat's panelled front below it.
  if (n.z > 0.5 && abs(at.x) < kBayOpening + 0.08 && at.y > kBaySill - 0.21 && at.y < kBayTop + 0.08) albedo = kSashPaint;
  if (n.z > 0.5 && abs(at.x) < kBayOpening && at.y < kBaySill - 0.21) albedo = kSashPaint * (abs(fract(at.x * 1.3) - 0.5) > 0.44 ? 0.8 : 1.0);
  return dioramaSurface(leave, n, albedo);
}

// The bay as a ray within it or through its opening meets it: the seat's top, its ceiling and its faces; `back`
// when a ray from within the bay returns into the room first, `glass` when it leaves through a pane for what lies
// beyond, which the caller traces.
DioramaHit bayAlcove(vec3 origin, vec3 way, bool inBay, out bool back, out bool glass) {
  back = false;
  glass = false;
  float best = 1e9;
  vec3 n = vec3(0.0), albedo = vec3(0.0);
  if (way.y < 0.0) {
    const float t = (kBaySill - 0.21 - origin.y) / way.y;
    if (t > 1e-4) best = t, n = vec3(0, 1, 0), albedo = kSashPaint * 0.9;
  } else if (way.y > 0.0) {
    const float t = (kBayTop - origin.y) / way.y;
    if (t > 1e-4) best = t, n = vec3(0, -1, 0), albedo = kCeiling;
  }
  if (inBay && way.z > 0.0) {
    const float t = (kBayWall - origin.z) / way.z;
    if (t > 1e-4 && t < best) {
      back = true;
      return dioramaMiss();
    }
  }
  const vec3 face = bayFaceMet(origin, way);
  if (face.x > 0.0 && face.x < best) {
    const float y = origin.y + way.y * face.x;
    if (bayGlazed(int(face.y), face.z, y) > 0.5) {
      dioramaPane(face.x, vec3(bayFaceNormal(int(face.y)).x, 0.0, bayFaceNormal(int(face.y)).y));
      glass = true;
      return dioramaMiss();
    }
    best = face.x;
    n = vec3(bayFaceNormal(int(face.y)).x, 0.0, bayFaceNormal(int(face.y)).y);
    albedo = y < kBaySill ? kSashPaint * 0.85 : kSashPaint;
  }
  if (best >= 1e9) return dioramaMiss();
  return dioramaSurface(best, n, albedo);
}

// The room's shell and the bay, whichever the ray starts in; `glass` when the ray leaves through the bay's glass.
DioramaHit bayShell(vec3 origin, vec3 way, out bool glass) {
  bool opening = false, back = false;
  if (origin.z < kBayWall) {
    const DioramaHit bay = bayAlcove(origin, way, true, back, glass);
    return back ? bayRoomWalls(origin, way, opening) : bay;
  }
  const DioramaHit walls = bayRoomWalls(origin, way, opening);
  glass = false;
  return opening ? bayAlcove(origin, way, false, back, glass) : walls;
}

// The sofa (facing the tree from the right) and the armchair (from the left), in their own frames.
void bayFurniture(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 sofa = vec3(2.3, 0.0, -1.0), chair = vec3(-2.2, 0.0, -1.1);
  const vec3 cloth = vec3(0.2, 0.24, 0.36), chairCloth = vec3(0.46, 0.2, 0.1);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(-0.95, 0.12, -0.42), vec3(0.95, 0.45, 0.42), hit)) shapePaint(hit, cloth);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(-0.95, 0.12, 0.22), vec3(0.95, 0.85, 0.42), hit)) shapePaint(hit, cloth * 0.9);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(-1.05, 0.12, -0.42), vec3(-0.85, 0.62, 0.42), hit)) shapePaint(hit, cloth * 0.85);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(0.85, 0.12, -0.42), vec3(1.05, 0.62, 0.42), hit)) shapePaint(hit, cloth * 0.85);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(-0.9, 0.45, -0.38), vec3(-0.02, 0.55, 0.22), hit)) shapePaint(hit, cloth * 1.1);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(0.02, 0.45, -0.38), vec3(0.9, 0.55, 0.22), hit)) shapePaint(hit, cloth * 1.1);
  if (shapeTurnedBox(origin, way, sofa, -90.0, vec3(-1.0, 0.0, -0.4), vec3(1.0, 0.12, 0.4), hit)) shapePaint(hit, kDado * 0.6);
  if (shapeTurnedBox(origin, way, chair, 70.0, vec3(-0.42, 0.1, -0.4), vec3(0.42, 0.46, 0.4), hit)) shapePaint(hit, chairCloth);
  if (shapeTurnedBox(origin, way, chair, 70.0, vec3(-0.42, 0.1, 0.22), vec3(0.42, 1.05, 0.4), hit)) shapePaint(hit, chairCloth * 0.9);
  if (shapeTurnedBox(origin, way, chair, 70.0, vec3(-0.48, 0.1, -0.4), vec3(-0.32, 0.66, 0.4), hit)) shapePaint(hit, chairCloth * 0.85);
  if (shapeTurnedBox(origin, way, chair, 70.0, vec3(0.32, 0.1, -0.4), vec3(0.48, 0.66, 0.4), hit)) shapePaint(hit, chairCloth * 0.85);
  if (shapeTurnedBox(origin, way, chair, 70.0, vec3(-0.4, 0.0, -0.38), vec3(0.4, 0.1, 0.38), hit)) shapePaint(hit, kDado * 0.6);
}

// What lies outdoors is traced from one place, for a ray that starts out there and for one that leaves through the
// glass alike: the graphics compile a scene's code once for each place it is called from.
DioramaHit bayRoomTrace(vec3 origin, vec3 way, bool bulbs) {
  const bool outside = origin.z < kBayWall - 0.01 && !insideBay(origin);
  bool glass = false;
  DioramaHit hit = outside ? dioramaMiss() : bayShell(origin, way, glass);
  if (outside || glass) hit = bayOutdoors(origin, way, bulbs, !outside);
  if (outside) return hit;
  DioramaHit near = dioramaMiss();
  near.t = hit.t;
  // The rug before the tree, the presents under it, the stand it rises from.
  if (shapeLevel(origin, way, 0.006, vec2(-1.3, -2.6), vec2(1.5, 0.4), near)) {
    const vec3 at = origin + way * near.t;
    const float border = min(min(at.x + 1.3, 1.5 - at.x), min(at.z + 2.6, 0.4 - at.z));
    vec3 rug = border < 0.12 ? vec3(0.5, 0.36, 0.14) : vec3(0.38, 0.07, 0.06);
    if (border > 0.2 && abs(fract((at.x + at.z) * 2.0) - 0.5) < 0.05) rug = vec3(0.5, 0.36, 0.14) * 0.8;
    shapePaint(near, rug * (0.85 + 0.15 * shapeNoise(at * 40.0)));
  }
  if (shapeCylinder(origin, way, kTreeFoot + vec3(0.0, 0.11, 0.0), 1, 0.2, 0.11, near)) {
    const vec3 at = origin + way * near.t;
    shapePaint(near, abs(at.y - 0.16) < 0.015 ? vec3(0.7, 0.55, 0.2) : vec3(0.5, 0.06, 0.05));
  }
  if (shapeCylinder(origin, way, kTreeFoot + vec3(0.0, 0.3, 0.0), 1, 0.04, 0.12, near)) shapePaint(near, vec3(0.25, 0.15, 0.08));
  const vec4 presents[4] = vec4[4](vec4(-0.45, 0.2, 0.45, 0.13), vec4(0.4, 0.14, 0.5, 0.1), vec4(0.15, 0.1, 0.75, 0.08),
                                   vec4(-0.2, 0.12, 0.8, 0.09));
  for (int k = 0; k < 4; ++k) {
    const vec4 gift = presents[k] + vec4(kTreeFoot.x, 0.0, kTreeFoot.z, 0.0);
    const vec3 low = vec3(gift.x - gift.w, 0.0, gift.z - gift.w * 0.8), high = vec3(gift.x + gift.w, gift.y, gift.z + gift.w * 0.8);
    DioramaHit box = dioramaMiss();
    box.t = near.t;
    if (shapeBox(origin, way, low, high, box)) shapePaint(box, vec3(1.0));
    if (box.t < near.t) {
      const vec3 at = origin + way * box.t;
      const vec3 paper = k == 0 ? vec3(0.55, 0.06, 0.05) : k == 1 ? vec3(0.08, 0.3, 0.14) : k == 2 ? vec3(0.7, 0.62, 0.4) : vec3(0.12, 0.2, 0.5);
      const bool ribbon = abs(at.x - gift.x) < 0.012 || abs(at.z - gift.z) < 0.012;
      near = box;
      shapePaint(near, ribbon ? vec3(0.8, 0.66, 0.25) : paper);
    }
  }
  // The seat's long cushion and its pillows, the curtains either side of the bay.
  if (shapeBox(origin, way, vec3(-0.78, 0.45, -4.46), vec3(0.78, 0.53, -3.92), near)) shapePaint(near, kLinen);
  DioramaHit soft = dioramaMiss();
  soft.t = near.t;
  shapeMarch(1, origin, way, vec3(-1.25, 0.5, -4.5), vec3(1.25, 0.85, -3.9), 32, soft, bulbs);
  if (soft.t < near.t) near = soft;
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -1.55 : 1.55;
    DioramaHit curtain = dioramaMiss();
    curtain.t = near.t;
    if (shapeBox(origin, way, vec3(x - 0.22, 0.02, kBayWall + 0.02), vec3(x + 0.22, 2.45, kBayWall + 0.14), curtain)) shapePaint(curtain, vec3(1.0));
    if (curtain.t < near.t) {
      const vec3 at = origin + way * curtain.t;
      near = curtain;
      shapePaint(near, kVelvet * (0.55 + 0.45 * abs(sin(at.x * 40.0))));
      near.normal = normalize(near.normal + vec3(0.5 * cos(at.x * 40.0), 0.0, 0.0));
    }
  }
  // The rod over the opening.
  if (shapeCylinder(origin, way, vec3(0.0, 2.5, kBayWall + 0.1), 0, 0.02, 1.85, near)) shapePaint(near, vec3(0.55, 0.42, 0.16));
  bayFurniture(origin, way, near);
  if (near.t < hit.t) hit = near;
  // The tree, and the star at its top.
  shapeMarch(kTreeGroup, origin, way, kTreeFoot + vec3(-0.76, kTreeSkirt - 0.01, -0.76),
             kTreeFoot + vec3(0.76, kTreeTop + 0.01, 0.76), 56, hit, bulbs);
  DioramaHit star = dioramaMiss();
  star.t = hit.t;
  if (shapeSphere(origin, way, kTreeFoot + vec3(0.0, kTreeTop + 0.06, 0.0), 0.06, star)) {
    hit = star;
    shapePaint(hit, vec3(0.9, 0.75, 0.3));
    hit.emission = shapeGlow(bulbs, vec3(1.0, 0.8, 0.4) * 10.0);
  }
  return hit;
}

// The seat's two pillows, plump and soft at the bay's ends.
float bayPillows(vec3 p) {
  const float left = shapeRoundBox(p - vec3(-0.95, 0.64, -4.1), vec3(0.07, 0.14, 0.17), 0.07);
  const float right = shapeRoundBox(p - vec3(0.95, 0.62, -4.12), vec3(0.08, 0.12, 0.16), 0.07);
  return min(left, right);
}

DioramaHit bayPillowSurface(vec3 p, vec3 normal, float t) {
  const vec3 cloth = p.x < 0.0 ? vec3(0.55, 0.1, 0.08) : vec3(0.14, 0.3, 0.18);
  return dioramaSurface(t, normal, cloth * (0.8 + 0.2 * step(0.5, fract((p.y + p.z) * 18.0))));
}
