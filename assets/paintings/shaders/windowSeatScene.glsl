// The window seat on a snowy evening: a deep seat built into a thick wall, its cushion and pillows, a folded
// blanket, a stack of books and a journal, and the ginger cat curled up at rest; the window's panes look out on
// the snow, the spruces and the bird feeder (with two birds pecking under it), in the blue of the evening; the
// room round the alcove is lit by a floor lamp, a picture hangs beside it.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"
#include "windowSeatCat.glsl"

const int kCatGroup = 0, kPillowGroup = 1;
const float kRoomWall = -1.8, kAlcoveHalf = 0.9, kAlcoveTop = 2.15, kSeatTop = 0.37;

vec3 thingSized(int i) { return row(39 + i).xyz; }
float catScale() { return thingSized(4).x / 0.24; }
float glassPlane() { return thingAt(1).z - thingSized(1).z; }

// From the world into the cat's frame, divided by its scale.
vec3 catLocal(vec3 p) {
  const vec3 q = p - thingAt(4);
  const vec4 turn = row(63 + 4);
  return vec3(q.x * turn.x + q.z * turn.y, q.y, -q.x * turn.y + q.z * turn.x) / catScale();
}

float pillows(vec3 p) {
  const float pillow = shapeRoundBox(p - vec3(0.76, kSeatTop + 0.15, -2.3), vec3(0.07, 0.14, 0.15), 0.06);
  const float cushion = shapeRoundBox(p - vec3(0.0, kSeatTop + 0.04, thingAt(2).z), vec3(kAlcoveHalf - 0.01, 0.04, 0.29), 0.035);
  return min(pillow, cushion);
}

float sceneShape(int group, vec3 p) {
  if (group == kPillowGroup) return pillows(p);
  int part;
  return catShape(catLocal(p), 0.0, 0.0, vec2(0.0), part) * catScale();
}

DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs) {
  if (group == kPillowGroup) {
    if (p.y < kSeatTop + 0.085) return dioramaSurface(t, normal, vec3(0.55, 0.5, 0.42) * (0.9 + 0.1 * shapeNoise(p * 60.0)));
    const vec3 cloth = vec3(0.2, 0.3, 0.45);
    return dioramaSurface(t, normal, cloth * (0.85 + 0.15 * step(0.5, fract((p.y + p.z) * 25.0))));
  }
  int part;
  const vec3 q = catLocal(p);
  catShape(q, 0.0, 0.0, vec2(0.0), part);
  return dioramaSurface(t, normal, catFur(q, part));
}

// The feeder on its post: a tray at half height with a little hopper under a red roof, a cap on top.
void feeder(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 at = thingAt(6), size = thingSized(6);
  float enter, leave;
  if (!shapeSpan(origin, way, at - vec3(0.4, 0.0, 0.4), at + vec3(0.4, size.y + 0.1, 0.4), enter, leave) || enter >= hit.t) return;
  const vec3 wood = vec3(0.32, 0.22, 0.14);
  if (shapeCylinder(origin, way, at + vec3(0.0, 0.5 * size.y, 0.0), 1, 0.025, 0.5 * size.y, hit)) shapePaint(hit, wood);
  const float tray = 0.5 * size.y;
  if (shapeBox(origin, way, at + vec3(-0.5 * size.x - 0.03, tray + 0.01, -0.5 * size.z - 0.05), at + vec3(0.5 * size.x + 0.03, tray + 0.04, 0.5 * size.z + 0.05), hit)) shapePaint(hit, wood);
  if (shapeBox(origin, way, at + vec3(-0.08, tray + 0.04, -0.06), at + vec3(0.08, tray + 0.2, 0.06), hit)) shapePaint(hit, vec3(0.6, 0.6, 0.55));
  vec4 roof[6];
  const vec3 ridge = at + vec3(0.0, tray + 0.3, 0.0);
  roof[0] = vec4(normalize(vec3(0.0, 1.0, 0.9)), dot(normalize(vec3(0.0, 1.0, 0.9)), ridge));
  roof[1] = vec4(normalize(vec3(0.0, 1.0, -0.9)), dot(normalize(vec3(0.0, 1.0, -0.9)), ridge));
  roof[2] = vec4(0.0, -1.0, 0.0, -(at.y + tray + 0.19));
  roof[3] = vec4(1.0, 0.0, 0.0, at.x + 0.14);
  roof[4] = vec4(-1.0, 0.0, 0.0, -(at.x - 0.14));
  roof[5] = roof[4];
  if (shapeConvex(origin, way, roof, 5, hit)) shapePaint(hit, hit.normal.y > 0.5 ? vec3(0.85, 0.88, 0.94) : vec3(0.55, 0.1, 0.07));
  if (shapeSphere(origin, way, at + vec3(0.0, size.y + 0.02, 0.0), 0.04, hit)) shapePaint(hit, vec3(0.85, 0.88, 0.94));
  // Two birds pecking at the seed spilled in the snow below.
  const vec4 birds[2] = vec4[2](vec4(-0.25, 0.0, 0.18, 0.0), vec4(0.2, 0.0, 0.3, 1.0));
  for (int k = 0; k < 2; ++k) {
    const vec3 b = at + birds[k].xyz;
    const vec3 colour = birds[k].w < 0.5 ? vec3(0.6, 0.08, 0.05) : vec3(0.45, 0.36, 0.25);
    if (shapeSphere(origin, way, b + vec3(0.0, 0.04, 0.0), 0.04, hit)) shapePaint(hit, colour);
    if (shapeSphere(origin, way, b + vec3(0.035, 0.07, 0.0), 0.025, hit)) shapePaint(hit, colour * 0.8);
  }
}

// Beyond the glass: the snowy garden, the feeder, spruces and the evening sky.
DioramaHit evening(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  snowGround(origin, way, 0.0, hit);
  feeder(origin, way, hit);
  const vec4 spruces[6] = vec4[6](vec4(-2.2, -6.5, 4.5, 1.3), vec4(1.8, -8.0, 5.5, 1.6), vec4(-0.4, -12.0, 7.0, 2.0),
                                  vec4(3.6, -11.0, 5.0, 1.5), vec4(-4.0, -9.5, 6.0, 1.8), vec4(0.9, -17.0, 8.0, 2.2));
  for (int k = 0; k < 6; ++k) snowSpruce(origin, way, vec3(spruces[k].x, 0.0, spruces[k].y), spruces[k].z, spruces[k].w, hit);
  if (hit.t >= dioramaNoHit) hit = skySeen(way, eveningSky(way, vec3(0.3, 0.36, 0.58), vec3(0.05, 0.08, 0.22), 0.5), bulbs);
  return hit;
}

// The room's shell with the alcove: walls, floor, ceiling; in the alcove its jambs, its ceiling, the seat's
// front and the window wall with its glass.
DioramaHit shell(vec3 origin, vec3 way, bool bulbs) {
  const float glass = glassPlane();
  const bool inAlcove = origin.z < kRoomWall;
  float enter, leave;
  // The room, closed off by its wall except at the alcove.
  shapeSpan(origin, way, vec3(-3.0, 0.0, kRoomWall), vec3(3.0, 2.6, 4.0), enter, leave);
  vec3 at = origin + way * leave;
  const bool intoAlcove = at.z < kRoomWall + 1e-3 && abs(at.x) < kAlcoveHalf && at.y < kAlcoveTop && at.y > kSeatTop;
  if (!inAlcove && !intoAlcove) {
    const vec3 n = at.y < 1e-3 ? vec3(0, 1, 0) : at.y > 2.6 - 1e-3 ? vec3(0, -1, 0) : at.x < -3.0 + 1e-3 ? vec3(1, 0, 0)
                 : at.x > 3.0 - 1e-3 ? vec3(-1, 0, 0) : at.z < kRoomWall + 1e-3 ? vec3(0, 0, 1) : vec3(0, 0, -1);
    vec3 albedo = vec3(0.56, 0.42, 0.3) * (0.93 + 0.07 * shapeNoise(at * 5.0));  // a warm terracotta wash
    if (n.y > 0.5) albedo = vec3(0.32, 0.2, 0.11) * (0.8 + 0.3 * fract(sin(floor(at.z * 5.0) * 12.9898) * 43758.5));
    else if (n.y < -0.5) albedo = vec3(0.72, 0.68, 0.6);
    else if (at.y < 0.12) albedo = vec3(0.2, 0.12, 0.07);
    if (n.z > 0.5 && abs(at.x) < kAlcoveHalf + 0.09 && at.y < kAlcoveTop + 0.09) albedo = vec3(0.78, 0.75, 0.68);  // the alcove's trim
    if (n.z > 0.5 && abs(at.x) < kAlcoveHalf && at.y <= kSeatTop) albedo = vec3(0.74, 0.7, 0.62) * (abs(fract(at.x * 1.6) - 0.5) > 0.44 ? 0.8 : 1.0);
    return dioramaSurface(leave, n, albedo);
  }
  // In the alcove: its jambs, its ceiling, the seat's top, the window wall.
  shapeSpan(origin, way, vec3(-kAlcoveHalf, kSeatTop, glass - 0.02), vec3(kAlcoveHalf, kAlcoveTop, kRoomWall + (inAlcove ? 0.0 : 1.0)), enter, leave);
  at = origin + way * leave;
  if (inAlcove && at.z > kRoomWall - 1e-3) {
    // Back out into the room.
    shapeSpan(origin, way, vec3(-3.0, 0.0, -10.0), vec3(3.0, 2.6, 4.0), enter, leave);
    at = origin + way * leave;
    return dioramaSurface(leave, at.y < 1e-3 ? vec3(0, 1, 0) : at.y > 2.6 - 1e-3 ? vec3(0, -1, 0) : vec3(-sign(at.x), 0, 0) * step(2.99, abs(at.x)) + vec3(0, 0, -1) * step(abs(at.x), 2.99),
                          vec3(0.56, 0.42, 0.3));
  }
  const vec3 n = at.y < kSeatTop + 1e-3 ? vec3(0, 1, 0) : at.y > kAlcoveTop - 1e-3 ? vec3(0, -1, 0)
               : at.x < -kAlcoveHalf + 1e-3 ? vec3(1, 0, 0) : at.x > kAlcoveHalf - 1e-3 ? vec3(-1, 0, 0) : vec3(0, 0, 1);
  if (n.z > 0.5) {
    // The window wall: the glass between the sash's bars, the evening beyond.
    const vec3 size = thingSized(1);
    const vec2 u = vec2((at.x - thingAt(1).x) / size.x + 0.5, (at.y - thingAt(1).y - 0.64) / (size.y - 0.64));
    const bool inWindow = u.x > 0.0 && u.x < 1.0 && u.y > 0.0 && u.y < 1.0;
    const bool bar = abs(fract(u.x * 3.0) - 0.5) > 0.47 || abs(u.y - 0.55) < 0.012 || u.y > 0.97 || u.x < 0.02 || u.x > 0.98;
    if (inWindow && !bar) {
      dioramaPane(leave, n);
      return evening(origin, way, bulbs);
    }
    return dioramaSurface(leave, n, inWindow ? vec3(0.8, 0.77, 0.7) : vec3(0.74, 0.7, 0.62));
  }
  return dioramaSurface(leave, n, n.y > 0.5 ? vec3(0.74, 0.7, 0.62) : vec3(0.72, 0.68, 0.6) * (0.94 + 0.06 * shapeNoise(at * 6.0)));
}

// The floor lamp: a base, a brass pole and a shade that glows with the bulb inside it.
void floorLamp(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = thingAt(8), size = thingSized(8);
  if (shapeCylinder(origin, way, at + vec3(0.0, 0.02, 0.0), 1, 0.15, 0.02, hit)) shapePaint(hit, vec3(0.3, 0.24, 0.12));
  if (shapeCylinder(origin, way, at + vec3(0.0, 0.5 * size.y, 0.0), 1, 0.015, 0.5 * size.y, hit)) shapePaint(hit, vec3(0.6, 0.45, 0.2));
  if (!bulbs) return;
  DioramaHit shade = dioramaMiss();
  shade.t = hit.t;
  if (shapeCylinder(origin, way, at + vec3(0.0, size.y + 0.05, 0.0), 1, 0.2, 0.13, shade)) {
    hit = shade;
    shapePaint(hit, vec3(0.85, 0.75, 0.55));
    hit.emission = shapeGlow(bulbs, vec3(1.0, 0.7, 0.4) * (abs(hit.normal.y) > 0.5 ? 3.0 : 1.2));
  }
}

// On the seat: the folded blanket, the books, the journal. On the wall: the picture's frame.
void things(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 blanket = thingAt(3), b = thingSized(3);
  DioramaHit throwHit = dioramaMiss();
  throwHit.t = hit.t;
  if (shapeTurnedBox(origin, way, blanket, 10.0, vec3(-0.5 * b.x, 0.0, -0.5 * b.z), vec3(0.5 * b.x, b.y + 0.05, 0.5 * b.z), throwHit)) shapePaint(throwHit, vec3(1.0));
  if (throwHit.t < hit.t) {
    const vec3 p = origin + way * throwHit.t;
    const vec2 check = step(0.5, fract(p.xz * 9.0));
    hit = throwHit;
    shapePaint(hit, mix(vec3(0.5, 0.08, 0.06), vec3(0.18, 0.26, 0.16), abs(check.x - check.y)) * (0.8 + 0.2 * step(0.9, fract(p.x * 18.0))));
  }
  const vec3 books = thingAt(7), s = thingSized(7);
  for (int k = 0; k < 4; ++k) {
    const float y = 0.06 * float(k);
    const vec3 colour = k == 0 ? vec3(0.2, 0.25, 0.45) : k == 1 ? vec3(0.5, 0.1, 0.08) : k == 2 ? vec3(0.2, 0.35, 0.2) : vec3(0.6, 0.5, 0.3);
    if (shapeTurnedBox(origin, way, books, float(k) * 7.0 - 8.0, vec3(-0.5 * s.x, y, -0.5 * s.z), vec3(0.5 * s.x, y + 0.055, 0.5 * s.z), hit)) shapePaint(hit, colour);
  }
  const vec3 journal = thingAt(5), j = thingSized(5);
  if (shapeTurnedBox(origin, way, journal, -15.0, vec3(-0.5 * j.x, 0.0, -0.5 * j.z), vec3(0.5 * j.x, j.y, 0.5 * j.z), hit)) shapePaint(hit, vec3(0.35, 0.2, 0.1));
  const vec3 picture = thingAt(11), f = thingSized(11);
  if (shapeBox(origin, way, picture - vec3(0.5 * f.x, 0.0, 0.0), picture + vec3(0.5 * f.x, f.y, f.z), hit)) shapePaint(hit, vec3(0.55, 0.4, 0.15));
  // The armchair by the lamp, and the rug.
  const vec3 chair = thingAt(9);
  const vec3 cloth = vec3(0.25, 0.32, 0.24);
  if (shapeTurnedBox(origin, way, chair, -40.0, vec3(-0.35, 0.1, -0.35), vec3(0.35, 0.45, 0.35), hit)) shapePaint(hit, cloth);
  if (shapeTurnedBox(origin, way, chair, -40.0, vec3(-0.35, 0.1, 0.2), vec3(0.35, 0.95, 0.35), hit)) shapePaint(hit, cloth * 0.9);
  if (shapeTurnedBox(origin, way, chair, -40.0, vec3(-0.42, 0.1, -0.35), vec3(-0.3, 0.62, 0.35), hit)) shapePaint(hit, cloth * 0.85);
  if (shapeTurnedBox(origin, way, chair, -40.0, vec3(0.3, 0.1, -0.35), vec3(0.42, 0.62, 0.35), hit)) shapePaint(hit, cloth * 0.85);
  const vec3 rug = thingAt(10), r = thingSized(10);
  if (shapeLevel(origin, way, 0.008, rug.xz - 0.5 * r.xz, rug.xz + 0.5 * r.xz, hit)) {
    const vec3 p = origin + way * hit.t - rug;
    const float ring = length(p.xz / (0.5 * r.xz));
    shapePaint(hit, mix(vec3(0.5, 0.3, 0.15), vec3(0.3, 0.12, 0.08), step(0.5, fract(ring * 5.0))));
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  if (origin.z < glassPlane() - 0.03) return evening(origin, way, bulbs);
  DioramaHit hit = shell(origin, way, bulbs);
  shapeMarch(kPillowGroup, origin, way, vec3(-kAlcoveHalf, kSeatTop - 0.01, -2.5), vec3(kAlcoveHalf, kSeatTop + 0.36, -1.8), 32, hit, bulbs);
  const vec3 cat = thingAt(4);
  const float c = catScale();
  shapeMarch(kCatGroup, origin, way, cat - vec3(0.3, 0.0, 0.3) * c, cat + vec3(0.3, 0.33, 0.3) * c, 48, hit, bulbs);
  things(origin, way, hit);
  floorLamp(origin, way, bulbs, hit);
  return hit;
}
