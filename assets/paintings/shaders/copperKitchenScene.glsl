// The copper kitchen at dusk: a stone hearth in the back wall with a log fire and a kettle hung from its crane,
// a rank of copper pans on the wall beside it and copper pots on the mantel, a scrubbed table with a copper pot
// and a bread basket, a dresser of plates, dark beams, and the last light at the window in the right wall. The
// fire's logs and tongues give off light in the free lamps' block; the copper mirrors the fire.
#include "paintingShapes.glsl"
#include "copperKitchenKettle.glsl"

const int kitchenKettle = 1, kitchenPans = 2, kitchenTable = 4, kitchenPot = 5, kitchenDresser = 6,
          kitchenHood = 7, kitchenBasket = 8, kitchenFire = 9;
const vec3 kitchenLow = vec3(-2.6, 0.0, -4.2), kitchenHigh = vec3(2.6, 2.8, 3.0);

const float kStone = 1.0, kSoot = 2.0, kLog = 3.0, kIron = 4.0, kCopper = 5.0, kPine = 6.0, kWicker = 7.0,
            kBread = 8.0, kOak = 9.0, kPlate = 10.0, kBrick = 11.0;

// The fire lights three groups' blocks (the first, third and fourth), each from its own place in the flames, so
// that the music's weighing of them makes the firelight move; in the fire's blocks the dusk stays out and only
// the eye sees out of the window. The second group is the dusk's.
bool kitchenFireBlock() { return dioramaGroup() != 1; }
vec3 kitchenFireLight(int k) {
  return thingAt(kitchenFire) + (k == 0 ? vec3(0.0, 0.2, 0.12) : k == 1 ? vec3(-0.2, 0.24, 0.1) : vec3(0.18, 0.22, 0.11));
}
bool kitchenFireLit(int k) { return dioramaGroup() < 0 || dioramaGroup() == (k == 0 ? 0 : k + 1); }

// ---- the hearth: a chimney breast in the back wall round an opening, traced as boxes; the fire's logs and
// irons and the pots on the mantel as shapes (world frame) ----
vec3 kitchenHearth() { return thingAt(kitchenHood); }
vec3 kitchenOpeningLow() {
  const vec3 size = thingSizeOf(kitchenHood);
  return kitchenHearth() + vec3(-0.5 * size.x + 0.3, 0.0, -0.5 * size.z + 0.12);
}
vec3 kitchenOpeningHigh() {
  const vec3 size = thingSizeOf(kitchenHood);
  return kitchenHearth() + vec3(0.5 * size.x - 0.3, 1.24, 0.5 * size.z + 0.01);
}
// The breast, its opening, the mantel shelf and the hearthstone: the distance met, its normal and whether the
// surface is the sooted inside.
float kitchenBreast(vec3 o, vec3 w, float limit, out vec3 normal, out bool soot) {
  const vec3 h = kitchenHearth(), size = thingSizeOf(kitchenHood);
  float t = limit;
  normal = vec3(0.0);
  soot = false;
  const vec3 breastLow = h - vec3(0.5 * size.x, 0.0, 0.5 * size.z), breastHigh = h + vec3(0.5 * size.x, size.y, 0.5 * size.z);
  float enter, leave;
  shapeSpan(o, w, breastLow, breastHigh, enter, leave);
  enter = max(enter, 0.0);
  if (enter <= leave && enter < t) {
    const vec3 low = kitchenOpeningLow(), high = kitchenOpeningHigh();
    const vec3 at = o + w * enter;
    if (all(greaterThan(at, low - 1e-3)) && all(lessThan(at, high + 1e-3))) {
      vec3 inward;
      const float back = roomInside(o, w, low, high, inward);
      if (back < t && inward.z > -0.5) t = back, normal = inward, soot = true;
    } else if (enter > 1e-4) {
      t = enter;
      DioramaHit face = dioramaSurface(limit, normal, vec3(0.0));
      shapeBox(o, w, breastLow, breastHigh, face);
      normal = face.normal;
    }
  }
  DioramaHit shelf = dioramaSurface(t, normal, vec3(0.0));
  if (shapeBox(o, w, h + vec3(-0.5 * size.x - 0.06, 1.26, 0.5 * size.z - 0.12), h + vec3(0.5 * size.x + 0.06, 1.34, 0.5 * size.z + 0.16), shelf)) {
    soot = false;
  }
  if (shapeBox(o, w, h + vec3(-0.5 * size.x + 0.1, 0.0, 0.5 * size.z - 0.05), h + vec3(0.5 * size.x - 0.1, 0.04, 0.5 * size.z + 0.35), shelf)) {
    soot = false;
  }
  normal = shelf.normal;
  return shelf.t;
}
// Where the kettle's chain hangs from the crane's arm, in the kettle's frame.
vec3 kitchenPivot() { return vec3(0.0, kitchenHearth().y + 1.12 - thingAt(kitchenKettle).y, 0.0); }
vec2 kitchenFireGroup(vec3 p) {
  const vec3 h = kitchenHearth(), size = thingSizeOf(kitchenHood);
  const vec3 q = p - h;
  // Firedogs and the logs across them.
  const vec3 f = p - thingAt(kitchenFire);
  vec2 best = vec2(shapeBox(vec3(abs(f.x) - 0.28, f.y - 0.08, f.z), vec3(0.02, 0.08, 0.16)), kIron);
  float logs = shapeCapsule(f, vec3(-0.38, 0.14, 0.05), vec3(0.36, 0.12, -0.02), 0.055);
  logs = min(logs, shapeCapsule(f, vec3(-0.3, 0.15, -0.12), vec3(0.34, 0.18, -0.08), 0.05));
  logs = min(logs, shapeCapsule(f, vec3(-0.1, 0.08, 0.14), vec3(0.18, 0.25, -0.06), 0.045));
  best = shapeNearer(best, vec2(logs, kLog));
  // The crane: an iron post at the opening's side and its arm reaching over the fire, the kettle's chain.
  const vec3 kettle = thingAt(kitchenKettle) - h;
  const float z = kettle.z - 0.45 * thingSizeOf(kitchenKettle).z;
  const float x0 = -0.5 * size.x + 0.36;
  const float post = shapeCapsule(q, vec3(x0, 0.0, z), vec3(x0, 1.2, z), 0.02);
  const float arm = shapeCapsule(q, vec3(x0, 1.12, z), vec3(kettle.x + 0.05, 1.12, z), 0.016);
  const float chain = kettleChain(p - thingAt(kitchenKettle), thingSizeOf(kitchenKettle), kitchenPivot());
  return shapeNearer(best, vec2(min(min(post, arm), chain), kIron));
}
// Pots on the mantel: a jug, a saucepan and a tall measure, all copper.
vec2 kitchenMantelGroup(vec3 p) {
  const vec3 q = p - kitchenHearth();
  const float front = 0.5 * thingSizeOf(kitchenHood).z + 0.04;
  float d = 1e9;
  for (int k = 0; k < 3; ++k) {
    const vec3 at = q - vec3(-0.45 + 0.45 * float(k), 1.34, front);
    const float y = clamp(at.y, 0.0, 0.2);
    const float profile = k == 0 ? 0.05 + 0.035 * sin(y * 14.0 + 0.3) : k == 1 ? 0.1 : 0.06 - 0.1 * y;
    d = min(d, shapeLathe(at, profile, 0.0, k == 1 ? 0.12 : 0.2));
  }
  return vec2(d, kCopper);
}

// ---- the kettle hung over the fire (its thing's frame, unturned) ----
vec2 kitchenKettleGroup(vec3 p) { return vec2(kettleShape(p, thingSizeOf(kitchenKettle)), kCopper); }

// ---- the rank of pans on the wall, hung by their handles from a rail ----
vec2 kitchenPansGroup(vec3 p) {
  const vec3 rank = thingAt(kitchenPans), size = thingSizeOf(kitchenPans);
  const vec3 q = p - rank;
  vec2 best = vec2(shapeCapsule(q, vec3(-0.5 * size.x, size.y, 0.0), vec3(0.5 * size.x, size.y, 0.0), 0.012), kIron);
  // Brackets holding the rail out from the wall.
  const float wall = kitchenLow.z - rank.z;
  const float brackets = shapeCapsule(vec3(abs(q.x) - 0.5 * size.x + 0.05, q.y, q.z), vec3(0.0, size.y, 0.0), vec3(0.0, size.y, wall), 0.01);
  best = shapeNearer(best, vec2(brackets, kIron));
  for (int k = 0; k < 6; ++k) {
    const float r = 0.15 - 0.016 * float(k);
    const float x = -0.5 * size.x + 0.16 + float(k) * (size.x - 0.32) / 5.0;
    const vec3 c = q - vec3(x, size.y - 0.2 - r, 0.0);
    // A pan hung with its bottom to the room: a short side, a rolled rim and a hammered bottom that bulges towards
    // the room, so that each pan's curve catches the fire and the window as a bright sheen across it.
    const vec3 dish = vec3(c.x, c.z - 0.02, c.y);
    const float side = shapeCylinder(dish, r, 0.05);
    const float bulge = 0.4 * r, round = (r * r + bulge * bulge) / (2.0 * bulge);
    const float bottom = max(length(vec3(c.x, c.y, c.z - (0.07 + bulge - round))) - round, length(c.xy) - r);
    const float rim = shapeTorus(vec3(c.x, c.z - 0.068, c.y), r, 0.0065);
    const float pan = min(min(side, bottom), rim);
    const float handle = shapeCapsule(c, vec3(0.0, r, 0.02), vec3(0.0, r + 0.16, 0.01), 0.011);
    best = shapeNearer(best, vec2(min(pan, handle), kCopper));
  }
  return best;
}

// ---- the table with its pot and basket (world frame; the table's turn is small and kept) ----
vec2 kitchenTableGroup(vec3 p) {
  const vec3 size = thingSizeOf(kitchenTable);
  const vec3 q = shapeLocal(p, thingAt(kitchenTable), thingTurn(kitchenTable));
  float d = shapeRoundBox(q - vec3(0, size.y - 0.03, 0), vec3(0.5 * size.x, 0.03, 0.5 * size.z), 0.01);
  d = min(d, shapeBox(vec3(abs(q.x) - 0.5 * size.x + 0.08, q.y - 0.5 * (size.y - 0.06), abs(q.z) - 0.5 * size.z + 0.08),
                      vec3(0.035, 0.5 * (size.y - 0.06), 0.035)));
  d = min(d, shapeBox(q - vec3(0, 0.12, 0), vec3(0.5 * size.x - 0.1, 0.02, 0.02)));
  vec2 best = vec2(d, kPine);
  if (thingShown(kitchenPot)) {
    const vec3 c = p - thingAt(kitchenPot), s = thingSizeOf(kitchenPot);
    const float y = clamp(c.y / max(s.y, 0.01), 0.0, 1.0);
    const float r = 0.5 * s.x * (0.8 + 0.25 * sin(3.1 * y) - 0.1 * smoothstep(0.85, 1.0, y));
    float pot = max(shapeLathe(c, r, 0.0, s.y), -shapeCylinder(c - vec3(0, 0.02, 0), r - 0.012, s.y));
    pot = min(pot, shapeCapsule(c, vec3(0.45 * s.x, 0.8 * s.y, 0), vec3(0.45 * s.x + 0.18, 0.86 * s.y, 0.04), 0.012));
    best = shapeNearer(best, vec2(pot, kCopper));
  }
  if (thingShown(kitchenBasket)) {
    const vec3 c = shapeLocal(p, thingAt(kitchenBasket), thingTurn(kitchenBasket)), s = thingSizeOf(kitchenBasket);
    const float basket = max(shapeEllipsoid(c - vec3(0, 0.5 * s.y, 0), vec3(0.5 * s.x, 0.6 * s.y, 0.5 * s.z)),
                             -shapeEllipsoid(c - vec3(0, 0.6 * s.y, 0), vec3(0.46 * s.x, 0.6 * s.y, 0.46 * s.z)));
    const float cut = max(basket, c.y - 0.8 * s.y);
    const float loaf = shapeEllipsoid(c - vec3(0.02, 0.72 * s.y, 0), vec3(0.32 * s.x, 0.3 * s.y, 0.3 * s.z));
    best = shapeNearer(best, vec2(cut, kWicker));
    best = shapeNearer(best, vec2(loaf, kBread));
  }
  return best;
}

// ---- the dresser against the right wall, its rack of plates (its own frame, front towards +z) ----
vec2 kitchenDresserGroup(vec3 p) {
  const vec3 size = thingSizeOf(kitchenDresser);
  const float base = 0.85;
  float d = shapeBox(p - vec3(0, 0.5 * base, 0), vec3(0.5 * size.x, 0.5 * base, 0.5 * size.z));
  d = min(d, shapeBox(p - vec3(0, base + 0.02, 0.02), vec3(0.5 * size.x + 0.03, 0.02, 0.5 * size.z + 0.03)));
  d = min(d, shapeBox(p - vec3(0, 0.5 * (size.y + base), -0.5 * size.z + 0.04), vec3(0.5 * size.x, 0.5 * (size.y - base), 0.02)));
  d = min(d, shapeBox(vec3(abs(p.x) - 0.5 * size.x + 0.02, p.y - 0.5 * (size.y + base), p.z + 0.5 * size.z - 0.13),
                      vec3(0.02, 0.5 * (size.y - base), 0.11)));
  for (int k = 0; k < 3; ++k) {
    d = min(d, shapeBox(p - vec3(0, base + 0.35 + 0.33 * float(k), -0.5 * size.z + 0.13), vec3(0.5 * size.x, 0.012, 0.11)));
  }
  vec2 best = vec2(d, kOak);
  // Plates stood up on the shelves.
  for (int k = 0; k < 3; ++k) {
    const float y = base + 0.35 + 0.33 * float(k);
    const float step = size.x / 5.0;
    const float x = clamp(round(p.x / step), -2.0, 2.0) * step;
    const vec3 c = p - vec3(x, y + 0.13, -0.5 * size.z + 0.1);
    best = shapeNearer(best, vec2(shapeCylinder(vec3(c.x, c.z, c.y), 0.12, 0.012), kPlate));
  }
  return best;
}

vec2 sceneShapeMaterial(int group, vec3 p) {
  if (group == 1) return kitchenFireGroup(p);
  if (group == 2) return kitchenKettleGroup(p);
  if (group == 3) return kitchenPansGroup(p);
  if (group == 4) return kitchenTableGroup(p);
  if (group == 5) return kitchenDresserGroup(p);
  return kitchenMantelGroup(p);
}

// ---- colours ----
vec3 kitchenStone(vec3 at) {
  const vec2 block = vec2(at.x / 0.34 + 0.5 * floor(at.y / 0.2), at.y / 0.2);
  const vec2 f = abs(fract(block) - 0.5);
  const float joint = step(0.45, max(f.x * 1.0, f.y));
  const float tone = 0.75 + 0.3 * shapeHash(vec3(floor(block), 9.0)) + 0.2 * shapeFbm(at * 9.0);
  return mix(vec3(0.5, 0.44, 0.36) * tone, vec3(0.2, 0.18, 0.16), joint);
}
vec3 kitchenWall(vec3 at, vec3 normal) {
  if (normal.y > 0.5) {
    const vec2 flag = vec2(at.x / 0.6 + 0.5 * floor(at.z / 0.45), at.z / 0.45);
    const vec2 f = abs(fract(flag) - 0.5);
    const float tone = 0.7 + 0.3 * shapeHash(vec3(floor(flag), 4.0)) + 0.2 * shapeFbm(at * 4.0);
    return mix(vec3(0.38, 0.33, 0.27) * tone, vec3(0.12, 0.1, 0.08), step(0.47, max(f.x, f.y)));
  }
  if (normal.y < -0.5) return vec3(0.3, 0.26, 0.2) * (0.8 + 0.2 * shapeFbm(at * 2.0));
  return shapePlaster(at, vec3(0.72, 0.64, 0.5));
}
// The window in the right wall, with its glazing bars.
bool kitchenWindow(vec3 at) {
  if (at.x < kitchenHigh.x - 1e-3 || at.z < -3.5 || at.z > -2.5 || at.y < 1.05 || at.y > 2.15) return false;
  return abs(at.z + 3.0) > 0.03 && abs(at.y - 1.6) > 0.025 && at.z > -3.46 && at.z < -2.54 && at.y > 1.09 && at.y < 2.11;
}
// The ceiling's beams, crossing the room.
float kitchenBeams(vec3 o, vec3 w, float limit, out vec3 normal) {
  float best = dioramaNoHit;
  normal = vec3(0.0);
  for (int k = 0; k < 5; ++k) {
    const float z = -3.6 + 1.3 * float(k);
    float enter, leave;
    shapeSpan(o, w, vec3(kitchenLow.x, 2.6, z - 0.1), vec3(kitchenHigh.x, 2.8, z + 0.1), enter, leave);
    enter = max(enter, 0.0);
    if (enter <= leave && enter < best && enter < limit) {
      best = enter;
      const vec3 at = o + w * enter;
      normal = abs(at.y - 2.6) < 1e-3 ? vec3(0, -1, 0) : at.z < z ? vec3(0, 0, -1) : vec3(0, 0, 1);
    }
  }
  return best;
}

DioramaHit kitchenMaterial(ShapeMet met, int thing, vec3 origin, vec3 way) {
  vec3 at, local;
  DioramaHit hit = shapeMetSurface(met, thing, origin, way, at, local);
  const float material = met.material;
  if (material == kStone) {
    hit.albedo = kitchenStone(at);
  } else if (material == kSoot) {
    hit.albedo = kitchenStone(at) * 0.25;
  } else if (material == kLog) {
    const float char = shapeFbm(at * 30.0);
    hit.albedo = mix(vec3(0.05, 0.035, 0.025), vec3(0.25, 0.16, 0.09), step(0.55, char));
    // Embers glow in the cracks on the fire's side.
    if (kitchenFireBlock()) hit.emission = vec3(3.2, 0.9, 0.15) * smoothstep(0.45, 0.7, shapeFbm(at * 45.0 + 3.0)) *
                                      smoothstep(0.3, 0.08, at.y - thingAt(kitchenFire).y);
  } else if (material == kIron) {
    hit.albedo = vec3(0.06, 0.055, 0.05);
    hit.mirror = 0.08;
  } else if (material == kCopper) {
    // Polished copper: a rosy metal that gives back nearly all it sees, tinted, a little dulled where handled.
    const float patina = shapeFbm(local * 25.0);
    hit.albedo = mix(vec3(0.98, 0.62, 0.44), vec3(0.8, 0.42, 0.28), 0.6 * patina);
    hit.mirror = 0.86;
  } else if (material == kPine) {
    hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.42, 0.3, 0.18), vec3(0.66, 0.52, 0.34));
  } else if (material == kWicker) {
    const float weave = step(0.5, fract(atan(local.z, local.x) * 9.0 + step(0.5, fract(local.y * 40.0)) * 0.5));
    hit.albedo = mix(vec3(0.4, 0.27, 0.12), vec3(0.6, 0.45, 0.22), weave);
  } else if (material == kBread) {
    hit.albedo = vec3(0.55, 0.32, 0.12) * (0.8 + 0.3 * shapeFbm(at * 20.0));
  } else if (material == kOak) {
    hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.14, 0.08, 0.04), vec3(0.3, 0.18, 0.09));
  } else if (material == kPlate) {
    const float r = length(vec2(fract(local.x / (thingSizeOf(kitchenDresser).x / 5.0) + 0.5) - 0.5, 0.0));
    hit.albedo = mix(vec3(0.85, 0.84, 0.8), vec3(0.15, 0.25, 0.55), step(0.5, fract(length(local.xy * 9.0))) * 0.6 + r * 0.0);
    hit.mirror = 0.15;
  }
  return hit;
}

// The fire's tongues: glowing drops over the logs, given off in the fire's blocks.
void kitchenFlames(vec3 origin, vec3 way, inout DioramaHit hit) {
  if (!kitchenFireBlock() || !thingShown(kitchenFire)) return;
  const vec3 fire = thingAt(kitchenFire);
  for (int k = 0; k < 5; ++k) {
    const float s = float(k) - 2.0;
    const vec3 centre = fire + vec3(0.06 * s, 0.26 + 0.06 * (1.0 - abs(s) * 0.4), 0.02 * s);
    const vec3 radii = vec3(0.04, 0.14 - 0.03 * abs(s), 0.04);
    const vec3 o = (origin - centre) / radii, w = way / radii;
    const float a = dot(w, w), b = dot(o, w), c = dot(o, o) - 1.0, d = b * b - a * c;
    if (d < 0.0) continue;
    const float t = (-b - sqrt(d)) / a;
    if (t <= 1e-4 || t >= hit.t) continue;
    const vec3 n = normalize((o + w * t) / radii);
    const float core = clamp(dot(n, -way), 0.0, 1.0);
    const float up = clamp(((origin + way * t).y - fire.y - 0.14) / 0.35, 0.0, 1.0);
    hit = shapeFlame(t, n, mix(vec3(4.0, 2.2, 0.6), vec3(2.2, 0.5, 0.08), up) * (0.5 + core) * 14.0);
  }
}

// Where each group of shapes is marched: the frame its shapes are given in (a place and a turn; the world's for
// the hearth's fire, the mantel, the pans and the table) and its bounding box there. False for a hidden thing.
bool kitchenGroupFrame(int g, out vec3 at, out vec2 turn, out vec3 low, out vec3 high) {
  at = vec3(0.0), turn = vec2(1.0, 0.0);
  const vec3 hearth = kitchenHearth(), hood = thingSizeOf(kitchenHood);
  if (g == 1) {
    low = kitchenOpeningLow(), high = kitchenOpeningHigh();
    return thingShown(kitchenFire);
  }
  if (g == 2) {
    const vec3 size = thingSizeOf(kitchenKettle);
    at = thingAt(kitchenKettle);
    const float e = size.y / 1.35;
    low = vec3(-0.2, 0.3, -0.45 * size.z - 0.2) * vec3(1.0, e, 1.0), high = vec3(0.25, 0.8 * e, -0.45 * size.z + 0.2);
    return thingShown(kitchenKettle);
  }
  if (g == 3) {
    const vec3 rank = thingAt(kitchenPans), size = thingSizeOf(kitchenPans);
    low = rank + vec3(-0.5 * size.x - 0.02, -0.25, kitchenLow.z - rank.z), high = rank + vec3(0.5 * size.x + 0.02, size.y + 0.02, 0.16);
    return thingShown(kitchenPans);
  }
  if (g == 4) {
    const vec3 table = thingAt(kitchenTable), size = thingSizeOf(kitchenTable);
    const float reach = 0.5 * length(size.xz) + 0.25;
    low = table - vec3(reach, 0.0, reach), high = table + vec3(reach, size.y + 0.45, reach);
    return thingShown(kitchenTable);
  }
  if (g == 5) {
    const vec3 size = thingSizeOf(kitchenDresser);
    at = thingAt(kitchenDresser), turn = thingTurn(kitchenDresser);
    low = vec3(-0.5 * size.x - 0.04, 0.0, -0.5 * size.z - 0.04), high = vec3(0.5 * size.x + 0.04, size.y, 0.5 * size.z + 0.05);
    return thingShown(kitchenDresser);
  }
  low = hearth + vec3(-0.62, 1.33, 0.5 * hood.z - 0.08), high = hearth + vec3(0.62, 1.56, 0.5 * hood.z + 0.16);
  return thingShown(kitchenHood);
}

DioramaHit kitchenTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  vec3 inward;
  const float wall = roomInside(origin, way, kitchenLow, kitchenHigh, inward);
  if (wall > 1e-4) {
    const vec3 at = origin + way * wall;
    if (!kitchenWindow(at) || (!bulbs && kitchenFireBlock())) hit = dioramaSurface(wall, inward, kitchenWall(at, inward));
    else dioramaPane(wall, inward);
  }
  vec3 beamNormal;
  const float beam = kitchenBeams(origin, way, hit.t, beamNormal);
  if (beam < hit.t) {
    const vec3 at = origin + way * beam;
    hit = dioramaSurface(beam, beamNormal, shapeWood(at, vec3(1, 0, 0), vec3(0.08, 0.05, 0.03), vec3(0.18, 0.11, 0.06)));
  }
  vec3 breastNormal;
  bool soot;
  const float breast = kitchenBreast(origin, way, hit.t, breastNormal, soot);
  if (breast < hit.t) {
    const vec3 at = origin + way * breast;
    hit = dioramaSurface(breast, breastNormal, soot ? kitchenStone(at) * 0.22 : kitchenStone(at));
  }
  ShapeMet met = ShapeMet(0, hit.t, 0.0, vec3(0.0));
  vec2 metTurn = vec2(1.0, 0.0);
  [[dont_unroll]] for (int g = 1; g <= 6; ++g) {
    vec3 at, low, high;
    vec2 turn;
    if (!kitchenGroupFrame(g, at, turn, low, high)) continue;
    ShapeMet m = ShapeMet(0, met.t, 0.0, vec3(0.0));
    shapeGroup(g, shapeLocal(origin, at, turn), shapeLocalWay(way, turn), low, high, m);
    if (m.group == g) met = m, metTurn = turn;
  }
  met.normal = shapeWorldWay(met.normal, metTurn);
  if (met.group != 0) {
    const int thing = met.group == 2 ? kitchenKettle : met.group == 3 ? kitchenPans : met.group == 4 ? kitchenTable
                    : met.group == 5 ? kitchenDresser : met.group == 6 ? kitchenHood : kitchenFire;
    hit = kitchenMaterial(met, thing, origin, way);
  }
  if (bulbs) kitchenFlames(origin, way, hit);
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return kitchenTrace(origin, way, bulbs); }

// One of the fire's lights a sample: its own block's, or any of the three (weighed thrice) in a block of all.
bool paintingSceneLamp(out vec3 lamp, out float radius, out vec3 power) {
  if (!thingShown(kitchenFire)) return false;
  const int k = dioramaGroup() < 0 ? min(int(dioramaRandom() * 3.0), 2) : dioramaGroup() == 0 ? 0 : dioramaGroup() - 1;
  lamp = kitchenFireLight(k), radius = 0.12, power = vec3(1.0, 0.45, 0.13) * (dioramaGroup() < 0 ? 6.0 : 2.0);
  return kitchenFireLit(k);
}
