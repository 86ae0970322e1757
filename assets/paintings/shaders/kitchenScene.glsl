// A farmhouse kitchen on a rainy Thanksgiving morning: a sash window in the back wall with a pie cooling on its
// sill and the wet farm beyond (a red barn, a fence, bare trees in the mist), copper pans on the shelf above it, the
// enamel range to the right with dinner roasting behind its glowing oven door, a clock over it, the scrubbed table
// with its pumpkins and the rocking chair.
#include "paintingShapes.glsl"
#include "snowSpruces.glsl"

const int kPieGroup = 0, kPumpkinGroup = 1;
const float kWall = -3.5, kCeilingHeight = 2.7;
const vec3 kCream = vec3(0.8, 0.74, 0.6), kBeadboard = vec3(0.5, 0.58, 0.48), kOak = vec3(0.46, 0.3, 0.16);

vec3 thingSized(int i) { return row(39 + i).xyz; }

// The pie's middle on the sill (thing 8 stands on the sill's top), and its size: its stand's plate is as wide as
// the thing.
vec3 pieAt() { return thingAt(8); }
float pieRadius() { return 0.5 * thingSized(8).x; }
const float kStandHeight = 0.085;

// The slice cut out of the pie, towards the room: a point's depth inside the wedge (positive inside).
float pieCut(vec3 q) {
  const vec2 toward = normalize(vec2(0.35, 1.0)), side = vec2(toward.y, -toward.x);
  const float half_ = 0.42;  // half the slice's angle, in radians
  const vec2 d = q.xz;
  return min(dot(d, cos(half_) * side + sin(half_) * toward), dot(d, -cos(half_) * side + sin(half_) * toward));
}

// A cherry pie with a lattice crust, a slice of it taken, on a glass cake stand: seen from across the kitchen
// nearly edge on, it reads by its domed, crimped outline raised against the bright window and by the red cut.
float pieShape(vec3 p) {
  const vec3 q = p - pieAt();
  const float r = pieRadius();
  const float stem = shapeCapsule(q, vec3(0.0, 0.01, 0.0), vec3(0.0, kStandHeight - 0.01, 0.0), 0.016);
  const float foot = shapeCylinder(q, 0.33 * r, 0.012);
  const float plate = shapeCylinder(q - vec3(0.0, kStandHeight - 0.01, 0.0), r, 0.01);
  const float stand = min(min(stem, foot), plate);
  const vec3 u = q - vec3(0.0, kStandHeight, 0.0);
  const float crimp = 0.005 * sin(atan(u.z, u.x) * 24.0);
  const float dish = max(length(u.xz) - 0.74 * r - 0.25 * u.y, abs(u.y - 0.022) - 0.022);
  const float dome = max(shapeEllipsoid(u - vec3(0.0, 0.04, 0.0), vec3(0.76 * r, 0.05, 0.76 * r)), 0.038 - u.y);
  const float rim = shapeTorus(u - vec3(0.0, 0.043, 0.0), 0.8 * r, 0.016 + crimp);
  const float pie = max(min(min(dish, dome), rim), pieCut(u));
  return min(stand, pie);
}

DioramaHit pieSurface(vec3 p, vec3 normal, float t) {
  const vec3 q = p - pieAt();
  const float r = pieRadius();
  if (q.y < kStandHeight + 0.001) return dioramaSurface(t, normal, vec3(0.82, 0.86, 0.84)) ;  // the stand's pressed glass
  const vec3 u = q - vec3(0.0, kStandHeight, 0.0);
  vec3 crust = vec3(0.8, 0.52, 0.22);
  if (pieCut(u) > -0.004 && u.y > 0.012) {
    crust = u.y < 0.022 ? vec3(0.85, 0.62, 0.34) : vec3(0.5, 0.05, 0.07);  // the cut: bottom crust, then the cherries
  } else if (u.y < 0.03 && length(u.xz) < 0.79 * r) {
    crust = vec3(0.72, 0.74, 0.78);  // the tin's side
  } else {
    const vec2 lattice = abs(fract(vec2(u.x + u.z, u.x - u.z) * 11.0) - 0.5);
    if (length(u.xz) < 0.74 * r && min(lattice.x, lattice.y) > 0.16) crust = vec3(0.48, 0.04, 0.06);  // cherries between the strips
  }
  crust *= 0.85 + 0.25 * shapeNoise(u * 90.0);
  return dioramaSurface(t, normal, crust);
}

// Two pumpkins on the table, ribbed and squat.
float pumpkinShape(vec3 p) {
  const vec3 table = thingAt(4) + vec3(0.0, thingSized(4).y, 0.0);
  float d = 1e9;
  for (int k = 0; k < 2; ++k) {
    const vec3 c = table + (k == 0 ? vec3(-0.45, 0.1, 0.1) : vec3(-0.22, 0.07, 0.22));
    const float size = k == 0 ? 1.0 : 0.72;
    const vec3 q = (p - c) / size;
    const float ribs = 0.008 * abs(sin(atan(q.z, q.x) * 5.0));
    d = min(d, (shapeEllipsoid(q, vec3(0.15, 0.1, 0.15)) + ribs) * size);
    d = min(d, shapeCapsule(q, vec3(0.0, 0.08, 0.0), vec3(0.01, 0.14, 0.0), 0.012) * size);
  }
  return d;
}

float sceneShape(int group, vec3 p) { return group == kPieGroup ? pieShape(p) : pumpkinShape(p); }

DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs) {
  if (group == kPieGroup) return pieSurface(p, normal, t);
  const float stem = p.y - thingAt(4).y - thingSized(4).y;
  return dioramaSurface(t, normal, normal.y > 0.9 && length(normal.xz) < 0.3 && stem > 0.12 ? vec3(0.3, 0.25, 0.1)
                                                                                          : vec3(0.8, 0.38, 0.08));
}

// The wet farm seen through the glass: a field, a fence, a red barn and bare trees going grey in the rain.
DioramaHit farmOutside(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  if (way.y < 0.0) {
    const float t = (-0.4 - origin.y) / way.y;
    const vec3 at = origin + way * t;
    hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), vec3(0.2, 0.26, 0.12) * (0.7 + 0.4 * shapeNoise(at * 0.8)));
    if (abs(at.x + 3.0 + 0.3 * sin(at.z * 0.2)) < 1.2) hit.albedo = vec3(0.3, 0.22, 0.14);  // the lane, puddled
  }
  for (int k = 0; k < 7; ++k) {
    if (shapeCylinder(origin, way, vec3(-7.0 + 2.2 * float(k), 0.2, -9.0), 1, 0.06, 0.6, hit)) shapePaint(hit, vec3(0.25, 0.2, 0.15));
  }
  if (shapeCylinder(origin, way, vec3(-0.4, 0.5, -9.0), 0, 0.04, 6.6, hit)) shapePaint(hit, vec3(0.3, 0.25, 0.18));
  // The barn: red boards under a grey roof, its big door white-framed.
  const vec3 barn = vec3(4.5, -0.4, -28.0);
  DioramaHit shed = dioramaMiss();
  shed.t = hit.t;
  if (shapeBox(origin, way, barn + vec3(-4.0, 0.0, -3.0), barn + vec3(4.0, 4.5, 3.0), shed)) shapePaint(shed, vec3(0.5, 0.1, 0.07));
  vec4 roof[6];
  roof[0] = vec4(normalize(vec3(0.0, 3.3, 3.0)), dot(normalize(vec3(0.0, 3.3, 3.0)), barn + vec3(0.0, 7.8, 0.0)));
  roof[1] = vec4(normalize(vec3(0.0, 3.3, -3.0)), dot(normalize(vec3(0.0, 3.3, -3.0)), barn + vec3(0.0, 7.8, 0.0)));
  roof[2] = vec4(0.0, -1.0, 0.0, -(barn.y + 4.5));
  roof[3] = vec4(1.0, 0.0, 0.0, barn.x + 4.3);
  roof[4] = vec4(-1.0, 0.0, 0.0, -(barn.x - 4.3));
  roof[5] = roof[4];
  if (shapeConvex(origin, way, roof, 5, shed)) shapePaint(shed, vec3(0.32, 0.32, 0.34));
  if (shed.t < hit.t) {
    hit = shed;
    const vec3 p = origin + way * hit.t - barn;
    if (hit.normal.z > 0.5 && abs(p.x) < 1.4 && p.y < 3.2) hit.albedo = abs(p.x) > 1.3 || p.y > 3.1 || abs(abs(p.x) - abs(p.y - 1.6) * 0.8) < 0.08 ? vec3(0.75) : vec3(0.4, 0.08, 0.06);
  }
  // Bare trees along the lane.
  for (int k = 0; k < 4; ++k) {
    const vec3 foot = vec3(-6.0 + 1.5 * float(k) + float(k % 2) * 0.8, -0.4, -14.0 - 5.0 * float(k));
    if (shapeCylinder(origin, way, foot + vec3(0.0, 3.0, 0.0), 1, 0.18, 3.0, hit)) shapePaint(hit, vec3(0.15, 0.13, 0.12));
    if (shapeSphere(origin, way, foot + vec3(0.0, 6.5, 0.0), 2.6, hit)) shapePaint(hit, vec3(0.22, 0.2, 0.17));
  }
  // The rain's grey veil: what lies further off fades into it.
  const vec3 veil = vec3(0.3, 0.32, 0.34);
  if (hit.t >= dioramaNoHit) return skySeen(way, mix(veil, vec3(0.24, 0.26, 0.3), clamp(way.y * 3.0, 0.0, 1.0)), bulbs);
  if (bulbs) {
    const float mist = 1.0 - exp(-hit.t / 22.0);
    hit.albedo *= 1.0 - mist;
    hit.emission += shapeSkyGlow(bulbs, veil * mist);
  }
  return hit;
}

// The back wall with its window: the sash's frame and bars, or the view through a pane's glass.
// `hit` is where the ray meets the back wall.
void kitchenWindow(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = thingAt(1), size = thingSized(1);
  const float t = hit.t;
  const vec3 p = origin + way * t - at;
  if (abs(p.x) > 0.5 * size.x || p.y < 0.0 || p.y > size.y) return;
  const vec2 u = vec2(p.x / size.x + 0.5, p.y / size.y);
  const bool frame = u.x < 0.05 || u.x > 0.95 || u.y < 0.05 || u.y > 0.95 || abs(u.x - 0.5) < 0.015 || abs(u.y - 0.5) < 0.015;
  if (frame) {
    hit = dioramaSurface(t, vec3(0.0, 0.0, 1.0), vec3(0.82, 0.8, 0.74));
    return;
  }
  dioramaPane(t, vec3(0.0, 0.0, 1.0));
  hit = farmOutside(origin, way, bulbs);
}

// The room's shell: walls with beadboard below the rail, plank floor, plaster ceiling.
void kitchenShell(vec3 origin, vec3 way, inout DioramaHit hit) {
  float enter, leave;
  shapeSpan(origin, way, vec3(-3.0, 0.0, kWall), vec3(3.0, kCeilingHeight, 4.0), enter, leave);
  if (leave >= hit.t) return;
  const vec3 at = origin + way * leave;
  const vec3 n = at.y < 1e-3 ? vec3(0, 1, 0) : at.y > kCeilingHeight - 1e-3 ? vec3(0, -1, 0) : at.x < -3.0 + 1e-3 ? vec3(1, 0, 0)
               : at.x > 3.0 - 1e-3 ? vec3(-1, 0, 0) : at.z < kWall + 1e-3 ? vec3(0, 0, 1) : vec3(0, 0, -1);
  vec3 albedo = kCream * (0.93 + 0.07 * shapeNoise(at * 4.0));
  if (n.y > 0.5) {
    albedo = vec3(0.38, 0.25, 0.14) * (0.8 + 0.3 * fract(sin(floor(at.x * 4.0) * 12.9898) * 43758.5));
    if (fract(at.x * 4.0) < 0.03) albedo *= 0.5;
  } else if (n.y < -0.5) {
    albedo = vec3(0.75, 0.7, 0.6);
  } else if (at.y < 0.95) {
    albedo = kBeadboard * (fract((n.z != 0.0 ? at.x : at.z) * 12.0) < 0.12 ? 0.75 : 1.0);
    if (at.y > 0.9) albedo = vec3(0.8, 0.78, 0.7);
  }
  hit = dioramaSurface(leave, n, albedo);
}

// The range: cream enamel, a black top, a nickel rail and an oven door whose window shows the roast in its glow.
void range(vec3 origin, vec3 way, bool bulbs, inout DioramaHit hit) {
  const vec3 at = thingAt(3), size = thingSized(3);
  float enter, leave;
  if (!shapeSpan(origin, way, at - vec3(0.5 * size.x + 0.1, 0.0, 0.5 * size.z + 0.1), at + vec3(0.5 * size.x + 0.1, kCeilingHeight, 0.5 * size.z + 0.1), enter, leave) || enter >= hit.t) return;
  DioramaHit body = dioramaMiss();
  body.t = hit.t;
  if (shapeBox(origin, way, at + vec3(-0.5 * size.x, 0.1, -0.5 * size.z), at + vec3(0.5 * size.x, size.y - 0.04, 0.5 * size.z), body)) shapePaint(body, kCream * 1.05);
  if (shapeBox(origin, way, at + vec3(-0.5 * size.x - 0.02, size.y - 0.04, -0.5 * size.z - 0.02), at + vec3(0.5 * size.x + 0.02, size.y, 0.5 * size.z + 0.02), body)) shapePaint(body, vec3(0.06));
  for (int k = 0; k < 4; ++k) {
    const vec2 corner = vec2(k % 2 == 0 ? -0.45 : 0.45, k < 2 ? -0.3 : 0.3) * size.xz / vec2(1.1, 0.7);
    if (shapeCylinder(origin, way, at + vec3(corner.x, 0.05, corner.y), 1, 0.03, 0.05, body)) shapePaint(body, vec3(0.08));
  }
  if (shapeCylinder(origin, way, at + vec3(0.0, size.y - 0.2, 0.5 * size.z + 0.05), 0, 0.012, 0.5 * size.x - 0.05, body)) {
    shapePaint(body, vec3(0.8));
    body.mirror = 0.6;
  }
  // The stovepipe and a pot on the back of the top.
  if (shapeCylinder(origin, way, at + vec3(0.3, 0.5 * (size.y + kCeilingHeight), -0.2), 1, 0.07, 0.5 * (kCeilingHeight - size.y), body)) shapePaint(body, vec3(0.07));
  if (shapeCylinder(origin, way, at + vec3(-0.22, size.y + 0.09, 0.0), 1, 0.13, 0.09, body)) shapePaint(body, vec3(0.3, 0.32, 0.34));
  if (body.t >= hit.t) return;
  hit = body;
  const vec3 p = origin + way * hit.t - at;
  if (hit.normal.z > 0.5 && p.z > 0.5 * size.z - 0.01) {
    const vec2 door = vec2(p.x + 0.1, p.y - 0.45);
    if (abs(door.x) < 0.3 && abs(door.y) < 0.25) hit.albedo = kCream * 0.9;
    if (abs(door.x) < 0.16 && abs(door.y) < 0.1) {
      // The oven's window: the roast dark against the glow of the oven.
      const float roast = length((door - vec2(0.0, -0.04)) / vec2(0.1, 0.045));
      hit.albedo = vec3(0.02);
      hit.emission = shapeGlow(bulbs, (roast < 1.0 ? vec3(0.5, 0.2, 0.05) : vec3(1.0, 0.45, 0.12) * 2.6) * (1.0 - 2.0 * max(0.0, door.y)));
    }
    if (abs(door.x) < 0.31 && abs(door.y - 0.2) < 0.015) hit.albedo = vec3(0.75);  // the handle
    if (abs(p.x - 0.38) < 0.12 && abs(p.y - 0.45) < 0.2) hit.albedo = vec3(0.1);  // the firebox door
    if (abs(p.x - 0.38) < 0.08 && abs(p.y - 0.35) < 0.02) hit.emission = shapeGlow(bulbs, vec3(1.0, 0.35, 0.08) * 3.0);
  }
}

// The shelf over the window with its copper pans, the clock over the range.
void shelfAndClock(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 shelf = thingAt(6), size = thingSized(6);
  if (shapeBox(origin, way, shelf - vec3(0.5 * size.x, 0.0, 0.5 * size.z), shelf + vec3(0.5 * size.x, size.y, 0.5 * size.z), hit)) shapePaint(hit, kOak);
  for (int k = 0; k < 6; ++k) {
    const vec3 pan = shelf + vec3(-0.5 * size.x + 0.2 * size.x * (float(k) + 0.5) / 1.2, 0.12, 0.0);
    if (shapeCylinder(origin, way, pan, 2, 0.07 + 0.01 * float(k % 3), 0.02, hit)) {
      shapePaint(hit, vec3(0.75, 0.4, 0.22));
      hit.mirror = 0.25;
    }
  }
  const vec3 clock = thingAt(5), face = thingSized(5);
  if (shapeBox(origin, way, clock - vec3(0.5 * face.x, 0.0, 0.5 * face.z), clock + vec3(0.5 * face.x, face.y, 0.5 * face.z), hit)) shapePaint(hit, kOak * 0.7);
  if (shapeCylinder(origin, way, clock + vec3(0.0, face.y * 0.78, 0.5 * face.z), 2, 0.11, 0.012, hit)) {
    const vec3 p = origin + way * hit.t - clock - vec3(0.0, face.y * 0.78, 0.0);
    const float a = atan(p.y, p.x);
    shapePaint(hit, abs(fract(a / 6.2831853 * 12.0) - 0.5) > 0.45 && length(p.xy) > 0.085 ? vec3(0.05) : vec3(0.9, 0.88, 0.8));
  }
}

void tableAndChair(vec3 origin, vec3 way, inout DioramaHit hit) {
  const vec3 table = thingAt(4), size = thingSized(4);
  const float degrees = 4.0;
  const vec3 top = vec3(0.5 * size.x, size.y, 0.5 * size.z);
  if (shapeTurnedBox(origin, way, table, degrees, vec3(-top.x, size.y - 0.05, -top.z), top, hit)) shapePaint(hit, vec3(0.62, 0.48, 0.3));
  for (int k = 0; k < 4; ++k) {
    const vec2 leg = vec2(k % 2 == 0 ? -1.0 : 1.0, k < 2 ? -1.0 : 1.0) * (top.xz - 0.08);
    if (shapeTurnedBox(origin, way, table, degrees, vec3(leg.x - 0.035, 0.0, leg.y - 0.035), vec3(leg.x + 0.035, size.y - 0.05, leg.y + 0.035), hit)) shapePaint(hit, kOak * 0.8);
  }
  // The rocking chair, turned to the window.
  const vec3 chair = thingAt(7);
  const float c = 35.0;
  if (shapeTurnedBox(origin, way, chair, c, vec3(-0.25, 0.42, -0.25), vec3(0.25, 0.46, 0.22), hit)) shapePaint(hit, kOak);
  for (int k = 0; k < 5; ++k) {
    const float x = -0.2 + 0.1 * float(k);
    if (shapeTurnedBox(origin, way, chair, c, vec3(x - 0.02, 0.46, -0.3), vec3(x + 0.02, 1.0, -0.26), hit)) shapePaint(hit, kOak);
  }
  if (shapeTurnedBox(origin, way, chair, c, vec3(-0.26, 0.98, -0.32), vec3(0.26, 1.04, -0.24), hit)) shapePaint(hit, kOak);
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? -0.24 : 0.24;
    if (shapeTurnedBox(origin, way, chair, c, vec3(x - 0.02, 0.0, -0.38), vec3(x + 0.02, 0.04, 0.36), hit)) shapePaint(hit, kOak * 0.8);
    if (shapeTurnedBox(origin, way, chair, c, vec3(x - 0.02, 0.04, -0.26), vec3(x + 0.02, 0.42, -0.22), hit)) shapePaint(hit, kOak * 0.8);
    if (shapeTurnedBox(origin, way, chair, c, vec3(x - 0.02, 0.04, 0.18), vec3(x + 0.02, 0.42, 0.22), hit)) shapePaint(hit, kOak * 0.8);
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  if (origin.z < kWall - 0.01) return farmOutside(origin, way, bulbs);
  kitchenShell(origin, way, hit);
  if (hit.normal.z > 0.5) kitchenWindow(origin, way, bulbs, hit);
  // The deep sill the pie cools on.
  const vec3 sill = thingAt(2), sillSize = thingSized(2);
  if (shapeBox(origin, way, sill - vec3(0.5 * sillSize.x, 0.0, 0.5 * sillSize.z), sill + vec3(0.5 * sillSize.x, sillSize.y, 0.5 * sillSize.z), hit)) shapePaint(hit, vec3(0.84, 0.82, 0.76));
  const float pieReach = pieRadius() + 0.02;
  shapeMarch(kPieGroup, origin, way, pieAt() - vec3(pieReach, 0.01, pieReach), pieAt() + vec3(pieReach, kStandHeight + 0.1, pieReach), 48, hit, bulbs);
  range(origin, way, bulbs, hit);
  shelfAndClock(origin, way, hit);
  tableAndChair(origin, way, hit);
  const vec3 table = thingAt(4) + vec3(0.0, thingSized(4).y, 0.0);
  shapeMarch(kPumpkinGroup, origin, way, table + vec3(-0.65, 0.0, -0.1), table + vec3(-0.05, 0.3, 0.4), 40, hit, bulbs);
  return hit;
}
