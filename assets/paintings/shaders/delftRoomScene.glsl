// The Delft room: a Dutch room of about 1665. Daylight from a leaded window in the left wall falls across a floor
// of black and white marble; a doorway in the same wall opens on a sunlit brick court. A table under a Turkey
// carpet holds a white jug and an open book whose page turns, a chair with blue cushions stands by it, a cabinet
// at the back, a framed picture on the back wall, and a skirting of blue and white tiles runs round the walls.
#include "paintingShapes.glsl"

const int delftRoom = 0, delftDoor = 1, delftTable = 2, delftChair = 3, delftJug = 4, delftCabinet = 5,
          delftCarpet = 7, delftBook = 9, delftPicture = 10;

const float dWood = 1.0, dCarpet = 2.0, dJug = 3.0, dPaper = 4.0, dLeather = 5.0, dCushion = 6.0, dFrame = 7.0,
            dCanvas = 8.0, dBrass = 9.0, dEbony = 10.0;

vec3 delftLow() { const vec3 p = thingAt(delftRoom), s = max(thingSizeOf(delftRoom), vec3(1.0)); return vec3(p.x - 0.5 * s.x, 0.0, p.z - 0.5 * s.z); }
vec3 delftHigh() { const vec3 p = thingAt(delftRoom), s = max(thingSizeOf(delftRoom), vec3(1.0)); return vec3(p.x + 0.5 * s.x, s.y, p.z + 0.5 * s.z); }

// The doorway as the tulips' jug finds it: its middle along the wall, its width, its sill and its height.
vec4 delftDoorway(out float top) {
  const vec3 room = max(thingSizeOf(delftRoom), vec3(1.0)), door = thingSizeOf(delftDoor);
  const vec3 p0 = thingAt(delftRoom), p1 = thingAt(delftDoor);
  const float width = door.x < 0.3 ? 0.3 : min(door.x, room.z - 0.2);
  const float height = door.y < 0.3 ? 0.3 : min(door.y, room.y - 0.25);
  const float nearest = p0.z - room.z / 2.0 + 0.1 + width / 2.0;
  const float along = p1.z < nearest ? nearest : min(p1.z, p0.z + room.z / 2.0 - 0.1 - width / 2.0);
  const float sill = p1.y < 0.15 ? 0.15 : min(room.y - 0.1 - height, p1.y);
  top = sill + height;
  return vec4(along, width, sill, height);
}
const float delftWallThickness = 0.3;
// The window: along the left wall from z0 to z1, from y0 to y1.
const vec4 delftWindowSpan = vec4(-2.5, -1.2, 0.85, 2.6);

// ---- the table, its carpet, the jug and the book (the table's frame) ----
float delftBookShape(vec3 p, out bool page) {
  const vec3 size = thingSizeOf(delftBook);
  const vec3 s = vec3(size.x / 0.44, size.y / 0.03, size.z / 0.3);
  const vec3 q = p / s;
  // Two blocks of leaves bowing up to the spine, in their covers.
  const float bow = 0.012 * (1.0 - smoothstep(0.0, 0.2, abs(q.x)));
  const float leaves = shapeRoundBox(vec3(abs(q.x) - 0.105, q.y - 0.012 - bow * 0.5, q.z), vec3(0.1, 0.01 + bow * 0.5, 0.14), 0.004);
  const float cover = shapeBox(vec3(abs(q.x) - 0.108, q.y - 0.002, q.z), vec3(0.108, 0.002, 0.146));
  // The turning leaf: a page hinged at the spine, turned by the phase from the right block to the left.
  const float angle = 3.14159 * smoothstep(0.0, 1.0, thingPhase(delftBook));
  const float c = cos(angle), sn = sin(angle);
  const vec3 h = q - vec3(0.0, 0.026, 0.0);
  const vec3 r = vec3(h.x * c + h.y * sn, -h.x * sn + h.y * c, h.z);
  const float bend = 0.03 * sin(3.14159 * clamp(r.x / 0.2, 0.0, 1.0)) * sin(angle);
  const float leaf = shapeBox(vec3(r.x - 0.1, r.y - bend, r.z), vec3(0.1, 0.0012, 0.138));
  page = leaf < min(leaves, cover);
  return min(min(leaves, cover), leaf) * min(min(s.x, s.y), s.z);
}
vec2 delftTableGroup(vec3 p) {
  const vec3 size = thingSizeOf(delftTable);
  const float top = size.y;
  float d = shapeRoundBox(p - vec3(0, top - 0.025, 0), vec3(0.5 * size.x, 0.025, 0.5 * size.z), 0.006);
  const vec3 leg = vec3(abs(p.x) - 0.5 * size.x + 0.1, p.y, abs(p.z) - 0.5 * size.z + 0.1);
  const float ly = clamp(p.y, 0.0, top);
  d = min(d, shapeLathe(leg, 0.03 + 0.02 * pow(sin(ly * 9.0), 2.0) * step(0.15, ly), 0.0, top));
  d = min(d, shapeBox(p - vec3(0, 0.08, 0), vec3(0.5 * size.x - 0.1, 0.025, 0.02)));
  vec2 best = vec2(d, dWood);
  // The carpet: over the top and falling in folds over the front and the near end.
  const float carpetTop = shapeBox(p - vec3(0, top + 0.004, 0), vec3(0.5 * size.x + 0.03, 0.004, 0.5 * size.z + 0.03));
  const float frontFold = 0.015 * sin(p.x * 18.0) * smoothstep(top, top - 0.5, p.y);
  const float front = shapeBox(p - vec3(0, top - 0.28, 0.5 * size.z + 0.03 + frontFold), vec3(0.5 * size.x + 0.03, 0.285, 0.006));
  const float sideFold = 0.015 * sin(p.z * 16.0 + 1.0) * smoothstep(top, top - 0.5, p.y);
  const float side = shapeBox(p - vec3(0.5 * size.x + 0.03 + sideFold, top - 0.3, 0), vec3(0.006, 0.3, 0.5 * size.z + 0.03));
  best = shapeNearer(best, vec2(0.8 * min(carpetTop, min(front, side)), dCarpet));
  if (thingShown(delftJug)) {
    const vec3 c = p - shapeLocal(thingAt(delftJug), thingAt(delftTable), thingTurn(delftTable));
    const float h = thingSizeOf(delftJug).y;
    const float y = clamp(c.y / max(h, 0.01), 0.0, 1.0);
    const float r = h * (0.1 + 0.2 * sin(3.1 * (0.12 + 0.62 * y)) + 0.05 * smoothstep(0.85, 1.0, y));
    float jug = max(shapeLathe(c, r, 0.0, h), -shapeCylinder(c - vec3(0, 0.3 * h, 0), r - 0.006, h));
    jug = min(jug, shapeTorus(vec3(c.x + 0.75 * r, c.y - 0.62 * h, c.z).xzy, 0.07 * h * 1.6, 0.012));
    best = shapeNearer(best, vec2(jug, dJug));
  }
  if (thingShown(delftBook)) {
    const vec3 c = shapeLocal(thingAt(delftBook), thingAt(delftTable), thingTurn(delftTable));
    const vec2 turn = thingTurn(delftBook), own = thingTurn(delftTable);
    // The book's own turn, relative to the table's.
    const vec2 rel = vec2(turn.x * own.x + turn.y * own.y, turn.y * own.x - turn.x * own.y);
    const vec3 q = shapeLocal(p, c, rel);
    bool page;
    const float book = delftBookShape(q, page);
    best = shapeNearer(best, vec2(book, page ? dPaper : q.y < 0.005 || abs(q.x) > 0.2 ? dLeather : dPaper));
  }
  return best;
}

// ---- the chair (its frame, front towards +z) ----
vec2 delftChairGroup(vec3 p) {
  const float seat = shapeRoundBox(p - vec3(0, 0.47, 0), vec3(0.22, 0.035, 0.21), 0.025);
  const float back = shapeRoundBox(p - vec3(0, 0.8, -0.2), vec3(0.2, 0.2, 0.03), 0.025);
  const float legs = shapeBox(vec3(abs(p.x) - 0.2, p.y - 0.22, abs(p.z) - 0.18), vec3(0.018, 0.22, 0.018));
  const float posts = shapeBox(vec3(abs(p.x) - 0.21, p.y - 0.55, p.z + 0.2), vec3(0.018, 0.55, 0.018));
  const float heads = shapeSphere(vec3(abs(p.x) - 0.21, p.y - 1.12, p.z + 0.2), 0.032);
  const float rails = shapeBox(vec3(p.x, p.y - 0.1, abs(p.z) - 0.18), vec3(0.2, 0.015, 0.012));
  vec2 best = vec2(min(min(legs, posts), rails), dWood);
  best = shapeNearer(best, vec2(min(seat, back), dCushion));
  return shapeNearer(best, vec2(heads, dBrass));
}

// ---- the cabinet at the back (its frame) ----
vec2 delftCabinetGroup(vec3 p) {
  const vec3 size = thingSizeOf(delftCabinet);
  float d = shapeBox(p - vec3(0, 0.5 * size.y, 0), vec3(0.5 * size.x, 0.5 * size.y, 0.5 * size.z));
  d = min(d, shapeBox(p - vec3(0, size.y - 0.04, 0.02), vec3(0.5 * size.x + 0.04, 0.04, 0.5 * size.z + 0.03)));
  d = min(d, shapeBox(p - vec3(0, 0.05, 0.02), vec3(0.5 * size.x + 0.03, 0.05, 0.5 * size.z + 0.02)));
  // Two panelled doors, their panels standing proud.
  const vec3 panel = vec3(abs(p.x) - 0.25 * size.x, p.y - 0.5 * size.y, p.z - 0.5 * size.z);
  d = min(d, shapeRoundBox(panel, vec3(0.25 * size.x - 0.07, 0.5 * size.y - 0.18, 0.015), 0.01));
  vec2 best = vec2(d, dEbony);
  return shapeNearer(best, vec2(shapeSphere(vec3(abs(p.x) - 0.04, p.y - 0.5 * size.y, p.z - 0.5 * size.z - 0.02), 0.018), dBrass));
}

// ---- the picture's frame on the back wall (its frame) ----
vec2 delftFrameGroup(vec3 p) {
  const vec3 size = thingSizeOf(delftPicture);
  const float border = min(0.25 * min(size.x, size.y), 0.0984);
  const float outer = shapeRoundBox(p - vec3(0, 0.5 * size.y, 0), vec3(0.5 * size.x, 0.5 * size.y, 0.5 * size.z), 0.006);
  const float inner = shapeBox(p - vec3(0, 0.5 * size.y, 0.5 * size.z), vec3(0.5 * size.x - border, 0.5 * size.y - border, 0.7 * size.z));
  const float canvas = shapeBox(p - vec3(0, 0.5 * size.y, -0.3 * size.z), vec3(0.5 * size.x - border, 0.5 * size.y - border, 0.2 * size.z));
  return shapeNearer(vec2(max(outer, -inner), dFrame), vec2(canvas, dCanvas));
}

vec2 sceneShapeMaterial(int group, vec3 p) {
  if (group == 1) return delftTableGroup(p);
  if (group == 2) return delftChairGroup(p);
  if (group == 3) return delftCabinetGroup(p);
  return delftFrameGroup(p);
}

// ---- the room: marble floor, tiled skirting, plaster, the window's leads and the doorway to the court ----
vec3 delftFloor(vec3 at) {
  const vec2 d = vec2(at.x + at.z, at.x - at.z) / (0.42 * 1.41421);
  const vec2 f = abs(fract(d) - 0.5);
  const float black = mod(floor(d.x) + floor(d.y), 2.0);
  const float vein = smoothstep(0.48, 0.5, abs(fract(shapeFbm(at * 3.0) * 4.0) - 0.5)) * 0.25;
  const vec3 marble = black > 0.5 ? vec3(0.06, 0.055, 0.05) : vec3(0.82, 0.8, 0.74) * (0.9 + 0.1 * shapeFbm(at * 8.0)) - vein;
  return mix(marble, vec3(0.3, 0.28, 0.25), step(0.485, max(f.x, f.y)));
}
vec3 delftTiles(vec2 at) {
  const vec2 tile = at / 0.13;
  const vec2 f = fract(tile) - 0.5;
  if (max(abs(f.x), abs(f.y)) > 0.46) return vec3(0.7, 0.7, 0.66);
  // Each tile a small blue figure in a ring, with the corners' little fleurs.
  const float ring = abs(length(f) - 0.3);
  const float figure = step(length(f * vec2(1.0, 0.7) - vec2(0.0, 0.03 * shapeHash(vec3(floor(tile), 1.0)))), 0.12);
  const float corner = step(length(abs(f) - 0.46), 0.08);
  const float blue = max(max(step(ring, 0.025), figure), corner);
  return mix(vec3(0.9, 0.89, 0.83), vec3(0.12, 0.22, 0.55), blue);
}
vec3 delftWall(vec3 at, vec3 normal) {
  if (normal.y > 0.5) return delftFloor(at);
  if (normal.y < -0.5) return vec3(0.45, 0.4, 0.33) * (0.85 + 0.15 * shapeFbm(at * 2.0));
  if (at.y < 0.39) return at.y < 0.02 ? vec3(0.1) : delftTiles(vec2(abs(normal.x) > 0.5 ? at.z : at.x, at.y - 0.02));
  return shapePlaster(at, vec3(0.78, 0.75, 0.66));
}
// The window's diamond quarrels, their diagonals in metres, and half a lead's width measured along a diagonal.
const float delftQuarrel = 0.22, delftLeadHalfWidth = 0.017;
// The window's diamond leads and its frame; true where the glass lets light through.
bool delftGlass(vec3 at) {
  const vec4 w = delftWindowSpan;
  if (at.z < w.x || at.z > w.y || at.y < w.z || at.y > w.w) return false;
  if (abs(at.z - 0.5 * (w.x + w.y)) < 0.035 || abs(at.y - 1.9) < 0.035 || at.z < w.x + 0.05 || at.z > w.y - 0.05 ||
      at.y < w.z + 0.05 || at.y > w.w - 0.05) {
    return false;
  }
  // Leads about two pixels wide at the usual window size, so that where two cross the crossing is no darker than
  // the leads running out of it and reads as leading, not as a dark speck on the glass.
  const vec2 d = vec2(at.z + at.y, at.z - at.y) / delftQuarrel;
  return min(abs(fract(d.x) - 0.5), abs(fract(d.y) - 0.5)) > delftLeadHalfWidth / delftQuarrel;
}

// The court beyond the doorway: its reveal in the wall, a floor of brick, brick walls and the sky above.
DioramaHit delftCourt(vec3 origin, vec3 way, float t0) {
  float top;
  const vec4 door = delftDoorway(top);
  const float x0 = delftLow().x;
  vec3 n;
  const float reveal = roomInside(origin, way, vec3(x0 - delftWallThickness, door.z, door.x - 0.5 * door.y),
                                  vec3(x0 + 0.01, top, door.x + 0.5 * door.y), n);
  const vec3 at = origin + way * reveal;
  if (at.x > x0 - delftWallThickness + 1e-3) return dioramaSurface(reveal, n, shapePlaster(at, vec3(0.8, 0.77, 0.68)));
  const float court = roomInside(origin, way, vec3(x0 - 4.0, door.z, door.x - 3.0), vec3(x0 - delftWallThickness, 3.6, door.x + 2.5), n);
  const vec3 c = origin + way * court;
  if (c.y > 3.6 - 1e-3) return dioramaMiss();
  if (n.y > 0.5) {
    const vec2 brick = vec2(c.x / 0.22 + 0.5 * floor(c.z / 0.1), c.z / 0.1);
    const vec2 f = abs(fract(brick) - 0.5);
    return dioramaSurface(court, n, mix(vec3(0.55, 0.25, 0.15) * (0.8 + 0.3 * shapeHash(vec3(floor(brick), 2.0))),
                                        vec3(0.6, 0.55, 0.48), step(0.44, max(f.x * 1.0, f.y))));
  }
  const vec2 u = vec2((abs(n.x) > 0.5 ? c.z : c.x) / 0.24 + 0.5 * floor(c.y / 0.075), c.y / 0.075);
  const vec2 f = abs(fract(u) - 0.5);
  vec3 brick = mix(vec3(0.48, 0.2, 0.12) * (0.8 + 0.3 * shapeHash(vec3(floor(u), 5.0))), vec3(0.62, 0.58, 0.5), step(0.44, max(f.x, f.y)));
  if (c.y < 0.9) brick = vec3(0.85, 0.84, 0.8);  // a whitewashed foot
  return dioramaSurface(court, n, brick);
}

// The Dutch door's case in the reveal: a post at each side and a head, the lower leaves' hinges on the posts (the
// leaves themselves are drawn live, swinging with the music), its upper leaves folded back into the court.
void delftDoorCase(vec3 origin, vec3 way, vec4 door, float top, inout DioramaHit hit) {
  const float x0 = delftLow().x, face = x0 - 0.36 + 0.035 + 0.0318, deep = 0.0518, post = 0.105;
  const vec3 oak = vec3(0.16, 0.1, 0.06);
  for (int side = -1; side <= 1; side += 2) {
    const float z = door.x + float(side) * (0.5 * door.y - 0.5 * post);
    if (shapeBox(origin, way, vec3(face - deep, door.z, z - 0.5 * post), vec3(face + 0.01, top, z + 0.5 * post), hit)) {
      shapePaint(hit, shapeWood(origin + way * hit.t, vec3(0, 1, 0), oak, oak * 1.6));
    }
  }
  if (shapeBox(origin, way, vec3(face - deep, top - 0.09, door.x - 0.5 * door.y), vec3(face + 0.01, top, door.x + 0.5 * door.y), hit)) {
    shapePaint(hit, shapeWood(origin + way * hit.t, vec3(0, 0, 1), oak, oak * 1.6));
  }
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  const vec3 low = delftLow(), high = delftHigh();
  vec3 inward;
  const float wall = roomInside(origin, way, low, high, inward);
  if (wall > 1e-4) {
    const vec3 at = origin + way * wall;
    float top;
    const vec4 door = delftDoorway(top);
    const bool leftWall = at.x < low.x + 1e-3;
    const bool inDoor = leftWall && abs(at.z - door.x) < 0.5 * door.y && at.y > door.z && at.y < top &&
                        thingShown(delftRoom) && thingShown(delftDoor);
    if (inDoor) {
      hit = delftCourt(origin, way, wall);
      delftDoorCase(origin, way, door, top, hit);
    } else if (leftWall && delftGlass(at)) {
      dioramaPane(wall, inward);
    } else {
      vec3 albedo = delftWall(at, inward);
      const vec4 w = delftWindowSpan;
      if (leftWall && at.z > w.x && at.z < w.y && at.y > w.z && at.y < w.w) albedo = vec3(0.12, 0.1, 0.08);
      hit = dioramaSurface(wall, inward, albedo);
    }
  }
  // The ceiling's beams.
  for (int k = 0; k < 6; ++k) {
    const float z = low.z + 0.6 + 1.25 * float(k);
    float enter, leave;
    shapeSpan(origin, way, vec3(low.x, high.y - 0.18, z - 0.09), vec3(high.x, high.y, z + 0.09), enter, leave);
    if (enter <= leave && enter < hit.t && enter > 1e-4) {
      const vec3 at = origin + way * enter;
      const vec3 n = abs(at.y - high.y + 0.18) < 1e-3 ? vec3(0, -1, 0) : vec3(0, 0, at.z < z ? -1.0 : 1.0);
      hit = dioramaSurface(enter, n, shapeWood(at, vec3(1, 0, 0), vec3(0.12, 0.08, 0.05), vec3(0.26, 0.18, 0.1)));
    }
  }
  ShapeMet met = ShapeMet(0, hit.t, 0.0, vec3(0.0));
  int metThing = 0;
  [[dont_unroll]] for (int g = 1; g <= 4; ++g) {
    const int thing = g == 1 ? delftTable : g == 2 ? delftChair : g == 3 ? delftCabinet : delftPicture;
    if (!thingShown(thing)) continue;
    const vec3 size = thingSizeOf(thing);
    const vec3 grow = g == 1 ? vec3(0.12, 0.4, 0.12) : g == 2 ? vec3(0.05, 0.2, 0.05) : vec3(0.06, 0.02, 0.06);
    const vec3 reach = g == 2 ? vec3(0.24, 1.16, 0.24) : vec3(0.5 * size.x, size.y, 0.5 * size.z);
    shapeThingGroup(g, thing, origin, way, vec3(-reach.x, 0.0, -reach.z) - grow, reach + grow, met, metThing);
  }
  if (met.group != 0) {
    vec3 at, local;
    hit = shapeMetSurface(met, metThing, origin, way, at, local);
    const float m = met.material;
    if (m == dWood) {
      hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.12, 0.06, 0.03), vec3(0.3, 0.17, 0.08));
      hit.mirror = 0.05;
    } else if (m == dCarpet) {
      // A Turkey carpet: a red field with a blue and gold border and lozenges.
      const vec2 u = local.xz;
      const float edge = min(0.5 * thingSizeOf(delftTable).x + 0.03 - abs(u.x), 0.5 * thingSizeOf(delftTable).z + 0.03 - abs(u.y));
      const vec2 lz = abs(fract(u / 0.16) - 0.5);
      const float lozenge = step(lz.x + lz.y, 0.32) * step(0.18, lz.x + lz.y);
      vec3 c = mix(vec3(0.45, 0.07, 0.05), vec3(0.75, 0.55, 0.2), lozenge);
      if (local.y < thingSizeOf(delftTable).y - 0.02) {
        const float down = thingSizeOf(delftTable).y - local.y;
        c = abs(fract(down / 0.09) - 0.5) < 0.22 ? vec3(0.12, 0.16, 0.35) : mix(vec3(0.45, 0.07, 0.05), vec3(0.75, 0.55, 0.2),
            step(0.5, fract((local.x + local.z) * 8.0)) * 0.6);
      } else if (edge < 0.1) {
        c = edge < 0.04 ? vec3(0.75, 0.55, 0.2) : vec3(0.12, 0.16, 0.35);
      }
      hit.albedo = c * (0.85 + 0.15 * shapeMaterialNoise(at * 300.0));
    } else if (m == dJug) {
      hit.albedo = vec3(0.88, 0.87, 0.82);
      hit.mirror = 0.25;
    } else if (m == dPaper) {
      const float line = step(0.5, fract(local.z * 90.0)) * step(0.02, abs(local.x)) * step(abs(local.x), 0.19);
      hit.albedo = mix(vec3(0.86, 0.82, 0.7), vec3(0.35, 0.3, 0.25), line * 0.5);
    } else if (m == dLeather) {
      hit.albedo = vec3(0.3, 0.16, 0.08);
    } else if (m == dCushion) {
      hit.albedo = vec3(0.12, 0.2, 0.42) * (0.85 + 0.15 * shapeFbm(at * 40.0));
    } else if (m == dFrame || m == dEbony) {
      hit.albedo = vec3(0.035, 0.03, 0.03);
      hit.mirror = 0.15;
    } else if (m == dCanvas) {
      // A pale primed canvas: the picture painted over it takes the light this canvas shows as its own.
      hit.albedo = vec3(0.8, 0.74, 0.6);
    } else if (m == dBrass) {
      hit.albedo = vec3(0.8, 0.6, 0.28);
      hit.mirror = 0.5;
    }
  }
  return hit;
}
