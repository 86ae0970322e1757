// The same sitting room and tree in Arizona at nightfall: beyond the bay's panes saguaros, luminarias along a dirt
// track, an adobe ranch house with its lit windows, and red mesas under the last of the dusk.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"
#include "bayRoom.glsl"

const int kSaguaroGroup = 2;
const vec4 kSaguaros[3] = vec4[3](vec4(3.1, -12.5, 4.2, 0.0), vec4(-2.2, -15.5, 5.4, 1.0), vec4(6.2, -21.0, 6.2, 2.0));

// A saguaro: a ribbed trunk and two arms that bend up, every part a capsule.
float saguaro(vec3 p, vec4 s) {
  const vec3 q = p - vec3(s.x, 0.0, s.y);
  const float h = s.z, side = mod(s.w, 2.0) < 0.5 ? 1.0 : -1.0;
  const float ribs = 0.012 * cos(atan(q.z, q.x) * 14.0);
  float d = shapeCapsule(q, vec3(0.0), vec3(0.0, h, 0.0), 0.24);
  const vec3 elbow = vec3(0.55 * side, 0.42 * h, 0.0);
  d = shapeSmoothUnion(d, shapeCapsule(q, vec3(0.0, 0.36 * h, 0.0), elbow, 0.15), 0.08);
  d = min(d, shapeCapsule(q, elbow, elbow + vec3(0.05 * side, 0.3 * h, 0.0), 0.16));
  const vec3 other = vec3(-0.45 * side, 0.55 * h, 0.1);
  d = shapeSmoothUnion(d, shapeCapsule(q, vec3(0.0, 0.5 * h, 0.0), other, 0.13), 0.07);
  d = min(d, shapeCapsule(q, other, other + vec3(0.0, 0.2 * h, 0.0), 0.14));
  return d + ribs;
}

float sceneShape(int group, vec3 p) {
  if (group == kTreeGroup) return treeShape(p);
  if (group == 1) return bayPillows(p);
  return saguaro(p, kSaguaros[group - kSaguaroGroup]);
}

DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs) {
  if (group == kTreeGroup) return treeSurface(p, normal, t, bulbs);
  if (group == 1) return bayPillowSurface(p, normal, t);
  return dioramaSurface(t, normal, vec3(0.16, 0.24, 0.12) * (0.8 + 0.3 * shapeNoise(p * 20.0)));
}

// The track's middle line runs past the luminarias, a little beyond them.
float trackDistance(vec2 at) {
  const vec2 a = bayLuminaria(0).xz, b = bayLuminaria(7).xz;
  const vec2 along = normalize(b - a), across = vec2(along.y, -along.x);
  return abs(dot(at - a, across) - 1.3);
}

void desertGround(vec3 origin, vec3 way, inout DioramaHit hit) {
  if (way.y >= -1e-6) return;
  const float t = -origin.y / way.y;
  if (t <= 1e-4 || t >= hit.t) return;
  const vec3 at = origin + way * t;
  vec3 earth = vec3(0.5, 0.27, 0.15) * (0.8 + 0.3 * shapeNoise(at * 1.3)) * (0.9 + 0.1 * shapeNoise(at * 9.0));
  const float track = trackDistance(at.xz);
  if (track < 1.1) earth = mix(vec3(0.62, 0.44, 0.3), vec3(0.48, 0.32, 0.2), smoothstep(0.06, 0.0, abs(track - 0.55)));
  hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), earth);
}

// The luminarias: paper bags weighted with sand, each with a candle glowing through it.
void luminarias(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  float enter, leave;
  if (!shapeSpan(origin, way, vec3(-3.0, 0.0, -16.0), vec3(4.5, 0.3, -9.5), enter, leave) || enter >= hit.t) return;
  for (int g = 0; g < 8; ++g) {
    const vec3 foot = bayLuminaria(g);
    DioramaHit bag = dioramaMiss();
    bag.t = hit.t;
    if (shapeBox(origin, way, foot - vec3(0.08, 0.0, 0.06), foot + vec3(0.08, 0.24, 0.06), bag)) shapePaint(bag, vec3(0.85, 0.7, 0.5));
    if (bag.t < hit.t) {
      const float up = (origin.y + way.y * bag.t - foot.y) / 0.24;
      hit = bag;
      hit.emission = shapeGlow(bulbs, vec3(1.0, 0.55, 0.2) * 5.0 * (1.0 - 0.6 * up) * step(up, 0.92));
    }
  }
}

// The ranch house: thick adobe walls with rounded edges, vigas out of the front under the parapet, two lit windows.
void ranchHouse(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = vec3(2.5, 0.0, -30.0);
  float enter, leave;
  if (!shapeSpan(origin, way, at + vec3(-6.5, 0.0, -3.0), at + vec3(4.0, 3.4, 2.6), enter, leave) || enter >= hit.t) return;
  const vec3 adobe = vec3(0.6, 0.36, 0.22);
  if (shapeBox(origin, way, at + vec3(-3.0, 0.0, -2.5), at + vec3(3.0, 3.0, 2.0), hit)) shapePaint(hit, adobe);
  if (shapeBox(origin, way, at + vec3(-6.0, 0.0, -2.0), at + vec3(-2.9, 2.3, 1.6), hit)) shapePaint(hit, adobe * 0.92);
  for (int k = 0; k < 9; ++k) {
    if (shapeCylinder(origin, way, at + vec3(-2.6 + 0.65 * float(k), 2.6, 2.2), 2, 0.07, 0.25, hit)) shapePaint(hit, vec3(0.3, 0.2, 0.12));
  }
  // A portal on posts along the wing.
  if (shapeBox(origin, way, at + vec3(-6.0, 2.0, 1.6), at + vec3(-2.9, 2.12, 2.8), hit)) shapePaint(hit, vec3(0.32, 0.2, 0.12));
  for (int k = 0; k < 3; ++k) {
    if (shapeCylinder(origin, way, at + vec3(-5.7 + 1.3 * float(k), 1.0, 2.65), 1, 0.07, 1.0, hit)) shapePaint(hit, vec3(0.3, 0.2, 0.12));
  }
  const vec3 p = origin + way * hit.t - at;
  if (hit.t < dioramaNoHit && abs(p.z - 2.0) < 0.02) {
    for (int w = 0; w < 2; ++w) {
      const vec2 centre = vec2(w == 0 ? -1.3 : 1.3, 1.4);
      const vec2 d = abs(p.xy - centre);
      if (d.x < 0.45 && d.y < 0.5) {
        hit.albedo = vec3(0.1);
        hit.emission = d.x < 0.035 || d.y < 0.035 ? vec3(0.0) : shapeGlow(bulbs, vec3(1.0, 0.6, 0.28) * 3.0);
      }
    }
    if (abs(p.x) < 0.45 && p.y < 2.0) hit.albedo = vec3(0.22, 0.12, 0.07);
  }
}

// Red mesas far off: flat-topped rock on slopes of scree, banded as the beds lie.
void mesas(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec4 rocks[4] = vec4[4](vec4(-60.0, -200.0, 36.0, 14.0), vec4(25.0, -260.0, 45.0, 20.0), vec4(90.0, -190.0, 24.0, 11.0),
                                vec4(-140.0, -280.0, 60.0, 17.0));
  for (int k = 0; k < 4; ++k) {
    const vec4 r = rocks[k];
    DioramaHit rock = dioramaMiss();
    rock.t = hit.t;
    shapeCylinder(origin, way, vec3(r.x, r.w * 0.5, r.y), 1, r.z, r.w * 0.5, rock);
    shapeCone(origin, way, vec3(r.x, 0.0, r.y), r.z * 1.6, r.w * 0.93, rock);
    if (rock.t < hit.t) {
      const vec3 p = origin + way * rock.t;
      const float beds = 0.88 + 0.12 * sin(p.y * 1.3 + 2.0 * shapeNoise(p * 0.2));
      hit = rock;
      shapePaint(hit, p.y > r.w * 0.4 ? vec3(0.62, 0.24, 0.12) * beds : vec3(0.55, 0.3, 0.18) * beds);
    }
  }
}

DioramaHit bayOutdoors(vec3 origin, vec3 way, bool bulbs, bool fromInside) {
  DioramaHit hit = dioramaMiss();
  if (!fromInside && shapeBox(origin, way, vec3(-3.2, -0.2, kBayBack), vec3(3.2, 3.4, 4.8), hit)) shapePaint(hit, vec3(0.5));
  desertGround(origin, way, hit);
  luminarias(origin, way, bulbs, hit);
  for (int k = 0; k < 3; ++k) {
    const vec4 s = kSaguaros[k];
    shapeMarch(kSaguaroGroup + k, origin, way, vec3(s.x - 1.0, 0.0, s.y - 0.5), vec3(s.x + 1.0, s.z + 0.3, s.y + 0.5), 40, hit, bulbs);
  }
  ranchHouse(origin, way, bulbs, hit);
  mesas(origin, way, hit);
  // Creosote bushes dotted over the flat.
  for (int k = 0; k < 7; ++k) {
    const vec3 bush = vec3(-5.0 + 2.3 * float(k) + 0.7 * sin(float(k) * 4.1), 0.1, -12.0 - 2.7 * float(k % 4) - float(k));
    if (shapeSphere(origin, way, bush, 0.35 + 0.1 * float(k % 3), hit)) shapePaint(hit, vec3(0.16, 0.18, 0.09));
  }
  if (hit.t >= dioramaNoHit) {
    const float up = clamp(way.y, 0.0, 1.0);
    vec3 dusk = mix(vec3(0.95, 0.42, 0.16), vec3(0.32, 0.16, 0.36), smoothstep(0.0, 0.12, up));
    dusk = mix(dusk, vec3(0.04, 0.05, 0.16), smoothstep(0.1, 0.45, up));
    hit = skySeen(way, dusk * 3.5, bulbs);
  }
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return bayRoomTrace(origin, way, bulbs); }
