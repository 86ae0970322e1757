// The night office: a detective's office at two in the morning. Behind the desk a window with a venetian blind;
// across the street a hotel's neon sign, each of its seven tubes lit in its own band's block, throws its light in
// through the slats, and so does the street lamp below. On the desk a green-shaded banker's lamp, a typewriter and
// a telephone; a filing cabinet, a coat stand with a hat, a calendar and a tired plant round the room.
#include "paintingShapes.glsl"

const int officeWindow = 1, officeChair = 2, officeDesk = 3, officePhone = 4, officeTypewriter = 5,
          officeFiling = 6, officeStand = 8, officePlant = 9, officeCalendar = 10, officeLamp = 11;
const vec3 officeLow = vec3(-2.8, 0.0, -4.5), officeHigh = vec3(2.8, 3.0, 2.5);

// The blocks: the first seven are the sign's tubes, each with its light through the blind (the far light at its
// hour); then the desk lamp's, the ceiling globe's and the street lamp's. In the room's own lamps' blocks only the
// eye sees out of the window.
const int officeDeskBlock = 7, officeCeilingBlock = 8, officeStreetBlock = 9;
bool officeBlock(int block) { return dioramaGroup() < 0 || dioramaGroup() == block; }
bool officeShut() { return dioramaGroup() == officeDeskBlock || dioramaGroup() == officeCeilingBlock; }
const vec3 officeGlobe = vec3(0.0, 2.55, -1.7), officeStreetLamp = vec3(0.3, 1.2, -7.0);
vec3 officeBulb() { return thingAt(11) + vec3(0.0, 0.78 * thingSizeOf(11).y, 0.0); }

const float oWood = 1.0, oSteel = 2.0, oBrass = 3.0, oShade = 4.0, oBlack = 5.0, oPaper = 6.0, oLeather = 7.0,
            oCloth = 8.0, oLeaf = 9.0, oSlat = 10.0, oPot = 11.0, oFelt = 12.0, oPanel = 13.0;

// ---- the window and its blind (the window thing's frame) ----
// The slats turn from partly shut at rest, the sign's letters showing between them, to open as the thing's phase
// rises.
vec2 officeBlindGroup(vec3 p) {
  const vec3 size = thingSizeOf(officeWindow);
  const float c = 0.08 - 0.5 * size.z;
  // The frame: sill, head and jambs round the opening.
  const float outer = shapeBox(p - vec3(0, 0.5 * size.y, -0.5 * size.z + 0.05), vec3(0.5 * size.x + 0.07, 0.5 * size.y + 0.07, 0.05));
  const float hole = shapeBox(p - vec3(0, 0.5 * size.y, -0.5 * size.z + 0.05), vec3(0.5 * size.x, 0.5 * size.y, 0.2));
  float frame = max(outer, -hole);
  frame = min(frame, shapeBox(p - vec3(0, -0.02, -0.5 * size.z + 0.12), vec3(0.5 * size.x + 0.1, 0.02, 0.12)));
  vec2 best = vec2(frame, oWood);
  const float angle = -mix(0.4, 0.08, thingPhase(officeWindow));
  const float pitch = 0.05;
  const float y = clamp(p.y, 0.03, size.y - 0.05);
  const float row = (floor(y / pitch) + 0.5) * pitch;
  vec3 q = vec3(p.x, p.y - row, p.z - c);
  const float ca = cos(angle), sa = sin(angle);
  q = vec3(q.x, q.y * ca - q.z * sa, q.y * sa + q.z * ca);
  const float slat = shapeBox(q, vec3(0.5 * size.x - 0.02, 0.0012, 0.026));
  const float cords = shapeCapsule(vec3(abs(p.x) - 0.3 * size.x, p.y, p.z - c), vec3(0, 0, 0), vec3(0, size.y, 0), 0.002);
  const float rail = shapeBox(p - vec3(0, size.y - 0.03, c), vec3(0.5 * size.x - 0.01, 0.03, 0.03));
  return shapeNearer(best, vec2(min(min(slat, cords), rail), oSlat));
}

// ---- the desk and what is on it (the desk's frame; the desk stands unturned, its front towards the eye) ----
vec2 officeDeskGroup(vec3 p) {
  const vec3 size = thingSizeOf(officeDesk);
  const float top = size.y;
  float d = shapeRoundBox(p - vec3(0, top - 0.025, 0), vec3(0.5 * size.x, 0.025, 0.5 * size.z), 0.008);
  // Two pedestals of drawers and a modesty panel between them, flush with their fronts and reaching up under the
  // top: the desk's lettering runs across the three.
  const vec3 ped = vec3(abs(p.x) - 0.5 * size.x + 0.22, p.y - 0.5 * (top - 0.05), p.z);
  d = min(d, shapeRoundBox(ped, vec3(0.2, 0.5 * (top - 0.05), 0.5 * size.z - 0.03), 0.006));
  const float drawerLines = abs(fract((p.y - 0.02) / (top / 3.0)) - 0.5);
  vec2 best = vec2(d, oWood);
  const float panel =
      shapeBox(p - vec3(0, 0.5 * (top + 0.1), 0.5 * size.z - 0.042), vec3(0.5 * size.x - 0.42, 0.5 * top - 0.1, 0.012));
  best = shapeNearer(best, vec2(panel, oPanel));
  // Brass pulls on the drawers.
  const float pulls = shapeCapsule(vec3(abs(p.x) - 0.5 * size.x + 0.22, p.y - (floor(p.y / (top / 3.0)) + 0.6) * top / 3.0,
                                        p.z - 0.5 * size.z + 0.01), vec3(-0.04, 0, 0), vec3(0.04, 0, 0), 0.006);
  best = shapeNearer(best, vec2(max(pulls, p.y - top + 0.08), oBrass));
  // A green felt blotter and a stack of papers.
  best = shapeNearer(best, vec2(shapeBox(p - vec3(-0.1, top + 0.003, 0.05), vec3(0.32, 0.003, 0.22)), oFelt));
  best = shapeNearer(best, vec2(shapeBox(p - vec3(-0.62, top + 0.02, 0.12), vec3(0.13, 0.02, 0.16)), oPaper));
  const vec3 deskAt = thingAt(officeDesk);
  // The banker's lamp: a round foot, a brass stem and a green glass shade lying across it.
  if (thingShown(officeLamp)) {
    const vec3 l = p - (thingAt(officeLamp) - deskAt);
    const float h = thingSizeOf(officeLamp).y;
    const float foot = shapeCylinder(l, 0.065, 0.018);
    const float stem = shapeCapsule(l, vec3(0.0, 0.0, -0.03), vec3(0.0, 0.78 * h, -0.03), 0.008);
    const vec3 s = l - vec3(0.0, 0.8 * h, 0.0);
    const float shade = max(max(abs(length(s.yz) - 0.07) - 0.003, -s.y + 0.005), abs(s.x) - 0.13);
    best = shapeNearer(best, vec2(min(foot, stem), oBrass));
    best = shapeNearer(best, vec2(shade, oShade));
  }
  if (thingShown(officePhone)) {
    const vec3 t = p - (thingAt(officePhone) - deskAt);
    float phone = shapeRoundBox(t - vec3(0, 0.04, 0), vec3(0.07, 0.04, 0.09), 0.03);
    phone = min(phone, shapeCapsule(t, vec3(-0.08, 0.11, 0.0), vec3(0.08, 0.11, 0.0), 0.018));
    phone = min(phone, shapeSphere(vec3(abs(t.x) - 0.09, t.y - 0.1, t.z), 0.03));
    best = shapeNearer(best, vec2(phone, oBlack));
  }
  if (thingShown(officeTypewriter)) {
    const vec3 t = p - (thingAt(officeTypewriter) - deskAt);
    const vec3 s = thingSizeOf(officeTypewriter);
    float body = shapeRoundBox(t - vec3(0, 0.06, 0), vec3(0.5 * s.x - 0.04, 0.06, 0.5 * s.z - 0.04), 0.03);
    body = min(body, shapeCapsule(t, vec3(-0.5 * s.x, 0.14, -0.08), vec3(0.5 * s.x, 0.14, -0.08), 0.03));
    const float sheet = shapeBox(t - vec3(0, 0.22, -0.1), vec3(0.11, 0.09, 0.002));
    best = shapeNearer(best, vec2(body, oBlack));
    best = shapeNearer(best, vec2(sheet, oPaper));
  }
  return best;
}

// ---- the chair behind the desk, the filing cabinet, the coat stand and the plant (each its own frame) ----
vec2 officeChairGroup(vec3 p) {
  const float seat = shapeRoundBox(p - vec3(0, 0.48, 0), vec3(0.24, 0.05, 0.23), 0.04);
  const float back = shapeRoundBox(p - vec3(0, 0.82, -0.21), vec3(0.23, 0.24, 0.05), 0.05);
  const float stem = shapeCylinder(p, 0.03, 0.45);
  const float legs = min(shapeBox(p - vec3(0, 0.03, 0), vec3(0.28, 0.02, 0.025)), shapeBox(p - vec3(0, 0.03, 0), vec3(0.025, 0.02, 0.28)));
  return shapeNearer(vec2(min(stem, legs), oSteel), vec2(min(seat, back), oLeather));
}
vec2 officeFilingGroup(vec3 p) {
  const vec3 s = thingSizeOf(officeFiling);
  float d = shapeRoundBox(p - vec3(0, 0.5 * s.y, 0), vec3(0.5 * s.x, 0.5 * s.y, 0.5 * s.z), 0.01);
  const float drawer = abs(fract(p.y / (s.y / 4.0)) - 0.5);
  const float handles = max(shapeBox(vec3(p.x, (fract(p.y / (s.y / 4.0)) - 0.7) * s.y / 4.0, p.z - 0.5 * s.z - 0.012), vec3(0.06, 0.008, 0.012)), -p.y);
  vec2 best = vec2(d + 0.003 * step(0.47, drawer), oSteel);
  return shapeNearer(best, vec2(handles, oBrass));
}
vec2 officeStandGroup(vec3 p) {
  const float h = thingSizeOf(officeStand).y;
  float d = shapeCapsule(p, vec3(0, 0.02, 0), vec3(0, h, 0), 0.016);
  d = min(d, shapeTorus(p - vec3(0, 0.03, 0), 0.18, 0.015));
  vec2 best = vec2(d, oWood);
  // A trench coat hung from the top, and a felt hat on the peg.
  const float coat = shapeEllipsoid(p - vec3(0.0, h - 0.55, 0.1), vec3(0.2, 0.48, 0.12));
  best = shapeNearer(best, vec2(max(coat, p.y - h + 0.08), oCloth));
  const vec3 hat = p - vec3(-0.1, h + 0.02, -0.05);
  const float brim = shapeCylinder(hat, 0.16, 0.012);
  const float crown = shapeRoundBox(hat - vec3(0, 0.06, 0), vec3(0.09, 0.055, 0.08), 0.04);
  return shapeNearer(best, vec2(min(brim, crown), oBlack));
}
vec2 officePlantGroup(vec3 p) {
  const vec3 s = thingSizeOf(officePlant);
  const float pot = shapeLathe(p, 0.14 + 0.04 * p.y / 0.3, 0.0, 0.3);
  vec2 best = vec2(pot, oPot);
  // Long drooping leaves from the pot.
  float leaves = 1e9;
  for (int k = 0; k < 7; ++k) {
    const float a = float(k) * 0.9, lean = 0.18 + 0.05 * float(k % 3);
    const vec3 dir = vec3(cos(a) * lean, 1.0, sin(a) * lean);
    const vec3 tip = vec3(0, 0.28, 0) + dir * (s.y - 0.3) * (0.7 + 0.1 * float(k % 2));
    leaves = min(leaves, shapeCapsule(p, vec3(0, 0.28, 0), tip - vec3(0, 0.1 * float(k % 2), 0), 0.03 - 0.002 * float(k)));
  }
  return shapeNearer(best, vec2(leaves, oLeaf));
}

vec2 sceneShapeMaterial(int group, vec3 p) {
  if (group == 1) return officeBlindGroup(p);
  if (group == 2) return officeDeskGroup(p);
  if (group == 3) return officeChairGroup(p);
  if (group == 4) return officeFilingGroup(p);
  if (group == 5) return officeStandGroup(p);
  return officePlantGroup(p);
}

// ---- outside: the hotel across the street and its sign ----
// The sign's seven tubes: H, O, T, E, L, a frame round them and the arrow below, in the sign's plane (x right,
// y up, metres), low enough that the window's head leaves its top letter whole. Each answers its distance.
float officeSegment(vec2 p, vec2 a, vec2 b) {
  const vec2 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float officeTube(int k, vec2 p) {
  const float h = 0.4, w = 0.26;
  const vec2 o = vec2(0.0, 2.55 - 0.46 * float(k));
  const vec2 q = p - o;
  if (k == 0) return min(min(officeSegment(q, vec2(-w, 0), vec2(-w, h)), officeSegment(q, vec2(w, 0), vec2(w, h))), officeSegment(q, vec2(-w, 0.5 * h), vec2(w, 0.5 * h)));
  if (k == 1) return abs(length((q - vec2(0, 0.5 * h)) / vec2(w, 0.5 * h)) - 1.0) * 0.26;
  if (k == 2) return min(officeSegment(q, vec2(-w, h), vec2(w, h)), officeSegment(q, vec2(0, 0), vec2(0, h)));
  if (k == 3) return min(min(officeSegment(q, vec2(-w, 0), vec2(-w, h)), officeSegment(q, vec2(-w, h), vec2(w, h))),
                         min(officeSegment(q, vec2(-w, 0), vec2(w, 0)), officeSegment(q, vec2(-w, 0.5 * h), vec2(0.5 * w, 0.5 * h))));
  if (k == 4) return min(officeSegment(q, vec2(-w, 0), vec2(-w, h)), officeSegment(q, vec2(-w, 0), vec2(w, 0)));
  if (k == 5) {
    const vec2 b = abs(p - vec2(0.0, 1.83)) - vec2(0.5, 1.25);
    return abs(max(b.x, b.y));
  }
  const vec2 a = p - vec2(0.0, 0.46);
  return min(officeSegment(a, vec2(-0.4, 0.1), vec2(0.0, -0.12)), officeSegment(a, vec2(0.4, 0.1), vec2(0.0, -0.12)));
}
const vec3 officeSignAt = vec3(0.9, 0.0, -9.0);
const vec3 officeNeon[7] = vec3[7](vec3(2.6, 0.12, 0.35), vec3(2.4, 0.15, 0.9), vec3(1.3, 0.2, 2.6),
                                   vec3(2.6, 0.45, 0.12), vec3(0.2, 2.3, 0.7), vec3(2.7, 0.2, 0.2),
                                   vec3(2.4, 1.1, 0.15));
const float officeTubeRadius = 0.065;
// The share of the far light a slat seen from the room gives off, and the share of its bounce it keeps.
const float officeSlatGlow = 0.0015, officeSlatBounce = 0.08;

// A tube's block sends its light in through the blind in the tube's own colour; the other blocks keep the moon's.
vec3 paintingSceneFarHue() {
  const int block = dioramaGroup();
  return block >= 0 && block < 7 ? officeNeon[block] : row(5).rgb;
}

// Where a ray from the room going out toward the street meets the sign's plane.
vec2 officeSignPlane(vec3 origin, vec3 way, out float t) {
  t = (officeSignAt.z - origin.z) / way.z;
  return (origin + way * t - officeSignAt).xy;
}
bool officeOnBoard(vec2 at) {
  const vec2 b = abs(at - vec2(0.0, 1.75)) - vec2(0.62, 1.42);
  return max(b.x, b.y) < 0.0;
}

// The glow the sign's lit tubes throw on what lies round them at a point of its plane, falling off over `reach`.
vec3 officeSignGlow(vec2 at, float reach) {
  vec3 glow = vec3(0.0);
  for (int k = 0; k < 7; ++k) {
    if (dioramaGroup() >= 0 && dioramaGroup() != k) continue;
    glow += officeNeon[k] * 0.9 * exp(-max(officeTube(k, at) - officeTubeRadius, 0.0) / reach);
  }
  return glow;
}

// The tube met at a point of the sign's plane, or -1: a lit tube's glass shows its own colour, deep enough to stay
// coloured once the picture is brought into range, and white-hot only along its middle.
int officeTubeAt(vec2 at) {
  for (int k = 0; k < 7; ++k) {
    if (officeTube(k, at) < officeTubeRadius) return k;
  }
  return -1;
}
vec3 officeTubeLight(int k, vec2 at) {
  if (dioramaGroup() >= 0 && dioramaGroup() != k) return vec3(0.0);
  const float core = 1.0 - officeTube(k, at) / officeTubeRadius;
  const vec3 hot = vec3(dot(officeNeon[k], vec3(0.2126, 0.7152, 0.0722)));
  return officeNeon[k] * (1.4 + 0.8 * core) + hot * 4.0 * smoothstep(0.6, 1.0, core);
}

DioramaHit officeOutside(vec3 origin, vec3 way) {
  if (way.z >= -1e-4) return dioramaMiss();
  // The sign hangs out from the hotel's face, which stands behind it across the street: glass tubes on a dark
  // board, each lit tube glowing faintly round itself on the board in its colour, so that its letter keeps its shape.
  float tSign;
  const vec2 s = officeSignPlane(origin, way, tSign);
  if (officeOnBoard(s)) {
    const int tube = officeTubeAt(s);
    DioramaHit hit = dioramaSurface(tSign, vec3(0, 0, 1), tube >= 0 ? vec3(0.3, 0.25, 0.25) : vec3(0.05, 0.05, 0.06));
    hit.emission = tube >= 0 ? officeTubeLight(tube, s) : 0.25 * officeSignGlow(s, 0.07);
    return hit;
  }
  const float tFace = (-10.0 - origin.z) / way.z;
  const vec3 f = origin + way * tFace;
  if (f.y > 9.0) return dioramaMiss();
  // Brick with rows of windows, a few still lit behind their blinds in the street's block.
  const vec2 cell = vec2(f.x / 1.4, f.y / 1.6);
  const vec2 inCell = fract(cell);
  DioramaHit face = dioramaSurface(tFace, vec3(0, 0, 1), vec3(0.16, 0.09, 0.07) * (0.8 + 0.3 * shapeFbm(f * 2.0)));
  if (abs(inCell.x - 0.5) < 0.25 && abs(inCell.y - 0.55) < 0.28 && f.y > 0.5) {
    face.albedo = vec3(0.02);
    face.mirror = 0.3;
    const float h = shapeHash(vec3(floor(cell), 7.0));
    if (h > 0.72 && officeBlock(officeStreetBlock)) face.emission = vec3(0.9, 0.7, 0.4) * (0.4 + h) * step(0.3, fract(inCell.y * 12.0));
  }
  return face;
}

// ---- the room's surfaces ----
vec3 officeSurface(vec3 at, vec3 n) {
  if (n.y > 0.5) {
    // Worn boards.
    const float board = floor(at.x / 0.14);
    const vec3 wood = shapeWood(vec3(at.x, at.y, at.z + board * 3.7), vec3(0, 0, 1), vec3(0.1, 0.06, 0.035), vec3(0.2, 0.12, 0.07));
    return wood * (0.75 + 0.3 * shapeHash(vec3(board, 1.0, 0.0))) * (1.0 - 0.5 * step(0.96, fract(at.x / 0.14)));
  }
  if (n.y < -0.5) return vec3(0.42, 0.41, 0.38) * (0.85 + 0.15 * shapeFbm(at * 2.0));
  // Tired green paint over plaster, a darker dado below a rail.
  const vec3 paint = shapePlaster(at, vec3(0.38, 0.42, 0.36));
  if (abs(at.y - 0.95) < 0.025) return vec3(0.18, 0.11, 0.06);
  return at.y < 0.95 ? paint * 0.6 : paint;
}

DioramaHit officeTrace(vec3 origin, vec3 way, bool bulbs) {
  DioramaHit hit = dioramaMiss();
  vec3 inward;
  const float wall = roomInside(origin, way, officeLow, officeHigh, inward);
  const vec3 win = thingAt(officeWindow), winSize = thingSizeOf(officeWindow);
  if (wall > 1e-4) {
    const vec3 at = origin + way * wall;
    const bool opening = thingShown(officeWindow) && at.z < officeLow.z + 1e-3 && abs(at.x - win.x) < 0.5 * winSize.x &&
                         at.y > win.y && at.y < win.y + winSize.y;
    // Only the eye sees the street: the light that comes in from it is the far light's and the lamps'.
    const bool through = opening && !(officeShut() && !bulbs);
    hit = through ? (bulbs ? officeOutside(origin, way) : dioramaMiss()) : dioramaSurface(wall, inward, officeSurface(at, inward));
    if (through) dioramaPane(wall, inward);
  }
  ShapeMet met = ShapeMet(0, hit.t, 0.0, vec3(0.0));
  int metThing = 0;
  [[dont_unroll]] for (int g = 1; g <= 6; ++g) {
    const int thing = g == 1 ? officeWindow : g == 2 ? officeDesk : g == 3 ? officeChair : g == 4 ? officeFiling
                    : g == 5 ? officeStand : officePlant;
    if (!thingShown(thing)) continue;
    const vec3 size = thingSizeOf(thing);
    vec3 low = vec3(-0.5 * size.x, 0.0, -0.5 * size.z) - 0.04, high = vec3(0.5 * size.x, size.y, 0.5 * size.z) + 0.04;
    if (g == 1) low -= vec3(0.08, 0.06, 0.0), high += vec3(0.08, 0.08, 0.1);
    if (g == 2) low.x -= 0.1, high += vec3(0.1, 0.45, 0.0);
    if (g == 3) low = vec3(-0.32, 0.0, -0.32), high = vec3(0.32, 1.1, 0.32);
    if (g == 5) low = vec3(-0.3, 0.0, -0.3), high = vec3(0.3, size.y + 0.12, 0.3);
    if (g == 6) low = vec3(-0.45, 0.0, -0.45), high = vec3(0.45, size.y + 0.1, 0.45);
    shapeThingGroup(g, thing, origin, way, low, high, met, metThing);
  }
  if (met.group != 0) {
    vec3 at, local;
    hit = shapeMetSurface(met, metThing, origin, way, at, local);
    const float m = met.material;
    if (m == oWood) {
      hit.albedo = shapeWood(local, vec3(1, 0, 0), vec3(0.1, 0.05, 0.025), vec3(0.26, 0.13, 0.06));
      hit.mirror = 0.08;
    } else if (m == oPanel) {
      hit.albedo = vec3(0.05, 0.03, 0.02);
      hit.mirror = 0.12;
    } else if (m == oSteel) {
      hit.albedo = vec3(0.3, 0.33, 0.3);
      hit.mirror = 0.15;
    } else if (m == oBrass) {
      hit.albedo = vec3(0.8, 0.6, 0.3);
      hit.mirror = 0.5;
    } else if (m == oShade) {
      hit.albedo = vec3(0.05, 0.35, 0.12);
      hit.mirror = 0.3;
      // Lit from under by its bulb: the glass glows in the lamps' block, brighter as the desk light comes on.
      if (bulbs && officeBlock(officeDeskBlock)) hit.emission = vec3(0.04, 0.4, 0.12) * (0.35 + 1.2 * thingPhase(officeLamp));
    } else if (m == oBlack) {
      hit.albedo = vec3(0.03);
      hit.mirror = 0.2;
    } else if (m == oPaper) {
      hit.albedo = vec3(0.82, 0.8, 0.72);
    } else if (m == oLeather) {
      hit.albedo = vec3(0.22, 0.1, 0.05);
      hit.mirror = 0.1;
    } else if (m == oCloth) {
      hit.albedo = vec3(0.42, 0.36, 0.26) * (0.85 + 0.15 * shapeFbm(at * 30.0));
    } else if (m == oLeaf) {
      hit.albedo = vec3(0.1, 0.22, 0.08);
    } else if (m == oPot) {
      hit.albedo = vec3(0.45, 0.22, 0.12);
    } else if (m == oFelt) {
      hit.albedo = vec3(0.08, 0.2, 0.1);
    } else if (m == oSlat) {
      // Thin and greyed by the years. Seen from the room, a slat glows softly with the light behind it: the sign's,
      // strongest over the lit letters, and the street's light let in between the slats. That light is given here
      // evenly, and the slat passes on little of what its own bounce would find: a bounce between slats meets the
      // light between them only now and then, and would leave the blind speckled.
      hit.albedo = vec3(0.4, 0.39, 0.35);
      float tSign;
      const bool slat = local.y < winSize.y - 0.07;
      if (bulbs && slat && way.z < -1e-4) {
        hit.emission = 0.35 * officeSignGlow(officeSignPlane(at, way, tSign), 0.06);
        if (!officeShut()) {
          hit.emission += officeSlatGlow * farLightColour();
          hit.albedo *= officeSlatBounce;
        }
      }
    }
  }
  // The lamp's bulb, seen only from below its shade.
  if (bulbs && thingShown(officeLamp) && officeBlock(officeDeskBlock)) {
    const vec3 bulb = officeBulb();
    const vec3 oc = origin - bulb;
    const float b = dot(oc, way), c = dot(oc, oc) - 0.022 * 0.022, d = b * b - c;
    if (d > 0.0 && -b - sqrt(d) > 1e-4 && -b - sqrt(d) < hit.t) {
      hit = DioramaHit(-b - sqrt(d), normalize(oc + way * (-b - sqrt(d))), vec3(0.0), 0.0,
                       vec3(6.0, 4.8, 3.2) * (0.6 + 2.0 * thingPhase(officeLamp)), 0.0);
    }
  }
  // The ceiling's globe on its cord, given off in its own block.
  float cord, cordLeave;
  shapeSpan(origin, way, officeGlobe + vec3(-0.006, 0.0, -0.006), vec3(officeGlobe.x + 0.006, officeHigh.y, officeGlobe.z + 0.006), cord, cordLeave);
  cord = max(cord, 0.0);
  if (cord < hit.t && cord <= cordLeave) hit = dioramaSurface(cord, -way, vec3(0.05));
  const vec3 oc = origin - officeGlobe;
  const float b = dot(oc, way), d = b * b - dot(oc, oc) + 0.11 * 0.11;
  if (bulbs && d > 0.0 && -b - sqrt(d) > 1e-4 && -b - sqrt(d) < hit.t) {
    const float t = -b - sqrt(d);
    hit = dioramaSurface(t, normalize(oc + way * t), vec3(0.85, 0.82, 0.75));
    if (officeBlock(officeCeilingBlock)) hit.emission = vec3(2.2, 2.0, 1.7);
  }
  return hit;
}

DioramaHit paintingSceneTrace(vec3 origin, vec3 way, bool bulbs) { return officeTrace(origin, way, bulbs); }

// One of the room's own lamps a sample: its own block's, or any of the three (weighed thrice) in a block of all.
bool paintingSceneLamp(out vec3 lamp, out float radius, out vec3 power) {
  const int block = dioramaGroup() < 0 ? officeDeskBlock + min(int(dioramaRandom() * 3.0), 2) : dioramaGroup();
  const float all = dioramaGroup() < 0 ? 3.0 : 1.0;
  lamp = officeGlobe, power = vec3(0.9, 0.85, 0.75) * 1.2 * all, radius = 0.11;
  if (block == officeDeskBlock) lamp = officeBulb(), power = vec3(1.0, 0.78, 0.5) * 0.25 * all, radius = 0.02;
  if (block == officeStreetBlock) lamp = officeStreetLamp, power = vec3(0.6, 0.75, 1.0) * 10.0 * all, radius = 0.3;
  return block == officeCeilingBlock || block == officeStreetBlock ||
         (block == officeDeskBlock && thingShown(officeLamp));
}
