#version 460
#extension GL_GOOGLE_include_directive : require
// The village's live things over its board (thing 2): the ornaments hanging on their threads from the lowest
// boughs and swinging, the toy train (an engine and three coaches on their wheels, the engine's rods driving) and
// its puffs of smoke on the round track, the skater on the mirror pond leaning into her turns, and three little
// firs swaying on the beat; each solid, lit by the tree's lights. The board, the rails and the pond are traced.
#define FESTIVE_PLATE
#include "festiveLive.glsl"
#include "festiveSolids.glsl"
#include "villageHeld.glsl"

layout(set = 0, binding = 144) uniform texture2D villageHeldPicture;

const float kPi = 3.14159265;
const vec3 kBaubles[5] = vec3[5](vec3(0.8, 0.1, 0.1), vec3(0.9, 0.7, 0.2), vec3(0.2, 0.35, 0.85), vec3(0.85, 0.85, 0.9),
                                 vec3(0.15, 0.6, 0.3));
const int kEngine = 0, kBoiler = 1, kRed = 2, kBrass = 3, kWheel = 4, kCream = 5, kCoach = 6, kFur = 7, kSkirt = 8,
          kSkin = 9, kNeedles = 10, kSnow = 11, kSmoke = 12, kBark = 13, kGlass = 14, kRod = 15;
const vec3 kCoaches[3] = vec3[3](vec3(0.1, 0.32, 0.14), vec3(0.55, 0.07, 0.05), vec3(0.1, 0.16, 0.45));
const float kSkaterHeight = 0.035;

int coach = 0;  // the coach met, for its paint

// The board's frame: its ray from the eye.
void boardRay(vec3 eye, vec3 way, out vec3 o, out vec3 w) {
  const vec4 place = frame.rows[15 + 2], turn = frame.rows[63 + 2];
  const vec3 d = eye - place.xyz;
  o = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
  w = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
}
vec3 boardWay(vec3 n) {
  const vec4 turn = frame.rows[63 + 2];
  return vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x);
}

// Into the frame of a thing at `at` on the board heading along `way` (x ahead, y up, z to its left), and back.
mat3 headingFrame(vec2 way) { return mat3(way.x, 0.0, -way.y, 0.0, 1.0, 0.0, way.y, 0.0, way.x); }

// A wheel of `radius` on the side `side` of an axle at `x` ahead.
void wheel(vec3 o, vec3 w, float x, float radius, float side, inout SolidMet m) {
  const vec3 at = vec3(x, 0.006 + radius, side * 0.013);
  solidCylinder(o, w, at, at + vec3(0.0, 0.0, side * 0.006), radius, kWheel, m);
}

// The engine: a black boiler with its chimney and dome, the cab behind, red running boards and cowcatcher, three
// red driving wheels a side joined by a rod going round with them.
void engine(vec3 o, vec3 w, inout SolidMet m) {
  const float turn = liveValue(16);
  solidCylinder(o, w, vec3(-0.03, 0.055, 0.0), vec3(0.066, 0.055, 0.0), 0.02, kBoiler, m);
  solidCylinder(o, w, vec3(0.048, 0.07, 0.0), vec3(0.048, 0.09, 0.0), 0.0075, kBoiler, m);
  solidCone(o, w, vec3(0.048, 0.088, 0.0), vec3(0.048, 0.098, 0.0), 0.0075, 0.011, kBoiler, m);
  solidSphere(o, w, vec3(0.018, 0.075, 0.0), 0.0095, kBrass, m);
  solidSphere(o, w, vec3(0.068, 0.066, 0.0), 0.006, kBrass, m);
  solidBox(o, w, vec3(-0.054, 0.06, 0.0), vec3(0.026, 0.026, 0.025), kEngine, m);
  solidBox(o, w, vec3(-0.054, 0.089, 0.0), vec3(0.031, 0.004, 0.029), kBoiler, m);
  solidBox(o, w, vec3(-0.004, 0.034, 0.0), vec3(0.076, 0.003, 0.027), kRed, m);
  solidCone(o, w, vec3(0.07, 0.012, 0.0), vec3(0.088, 0.012, 0.0), 0.018, 0.004, kRed, m);
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) wheel(o, w, -0.034 + 0.031 * float(k), 0.0125, side, m);
    const vec3 pin = vec3(-0.003, 0.0185, side * 0.0215) + 0.007 * vec3(cos(turn), sin(turn), 0.0);
    solidCapsule(o, w, pin - vec3(0.031, 0.0, 0.0), pin + vec3(0.031, 0.0, 0.0), 0.002, kRod, m);
  }
}

// A coach: its painted side with lit windows under a cream roof, on two wheels a side.
void coachOf(vec3 o, vec3 w, int k, inout SolidMet m) {
  SolidMet body = solidBefore(m.t);
  solidBox(o, w, vec3(0.0, 0.038, 0.0), vec3(0.085, 0.02, 0.024), kCoach, body);
  if (body.part == kCoach) {
    const vec3 p = o + w * body.t;
    if (abs(p.z) > 0.0235 && abs(p.y - 0.042) < 0.008 && fract(p.x / 0.022 + 0.5) > 0.25) body.part = kGlass;
    coach = k;
  }
  if (body.part >= 0) m = body;
  solidBox(o, w, vec3(0.0, 0.061, 0.0), vec3(0.089, 0.004, 0.028), kCream, m);
  solidBox(o, w, vec3(0.0, 0.015, 0.0), vec3(0.078, 0.004, 0.02), kBoiler, m);
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0 : 1.0;
    wheel(o, w, -0.06, 0.009, side, m);
    wheel(o, w, 0.06, 0.009, side, m);
  }
  solidCapsule(o, w, vec3(-0.1, 0.018, 0.0), vec3(-0.085, 0.018, 0.0), 0.003, kBoiler, m);
}

void train(vec3 o, vec3 w, inout SolidMet m) {
  for (int k = 0; k < 4; ++k) {
    const vec3 at = vec3(liveValue(4 * k), 0.0, liveValue(4 * k + 1));
    const vec2 way = vec2(liveValue(4 * k + 2), liveValue(4 * k + 3));
    if (dot(way, way) < 0.25 || !solidNear(o, w, at + vec3(0.0, 0.04, 0.0), 0.12)) continue;
    const mat3 into = headingFrame(way);
    SolidMet car = solidBefore(m.t);
    if (k == 0) {
      engine(into * (o - at), into * w, car);
    } else {
      coachOf(into * (o - at), into * w, k - 1, car);
    }
    if (car.part >= 0 && car.t < m.t) m = SolidMet(car.t, transpose(into) * car.normal, car.part);
  }
}

// The skater, her height kSkaterHeight: skates, legs, a red skirt and jacket, a white hat, her arms out, leaning
// into her turns about her way ahead.
void skater(vec3 o, vec3 w, inout SolidMet m) {
  const vec3 feet = vec3(liveValue(48), 0.0005, liveValue(49));
  if (!solidNear(o, w, feet + vec3(0.0, 0.5 * kSkaterHeight, 0.0), kSkaterHeight)) return;
  const float heading = liveValue(50), lean = clamp(liveValue(51), -0.5, 0.5);
  const mat3 into = solidTurnedX(lean) * headingFrame(vec2(cos(heading), sin(heading)));
  const vec3 os = into * (o - feet) / kSkaterHeight, ws = into * w;
  SolidMet her = solidBefore(m.t / kSkaterHeight);
  solidBox(os, ws, vec3(0.0, 0.02, -0.06), vec3(0.14, 0.02, 0.02), kBrass, her);
  solidBox(os, ws, vec3(0.0, 0.02, 0.06), vec3(0.14, 0.02, 0.02), kBrass, her);
  solidCapsule(os, ws, vec3(0.0, 0.06, -0.06), vec3(0.0, 0.42, -0.04), 0.045, kFur, her);
  solidCapsule(os, ws, vec3(0.0, 0.06, 0.06), vec3(0.0, 0.42, 0.04), 0.045, kFur, her);
  solidCone(os, ws, vec3(0.0, 0.36, 0.0), vec3(0.0, 0.6, 0.0), 0.19, 0.1, kSkirt, her);
  solidCapsule(os, ws, vec3(0.0, 0.58, 0.0), vec3(0.0, 0.76, 0.0), 0.1, kSkirt, her);
  solidCapsule(os, ws, vec3(0.0, 0.72, -0.1), vec3(0.05, 0.62, -0.34), 0.04, kSkirt, her);
  solidCapsule(os, ws, vec3(0.0, 0.72, 0.1), vec3(0.05, 0.62, 0.34), 0.04, kSkirt, her);
  solidSphere(os, ws, vec3(0.0, 0.88, 0.0), 0.095, kSkin, her);
  solidSphere(os, ws, vec3(-0.01, 0.95, 0.0), 0.085, kCream, her);
  if (her.part >= 0) m = SolidMet(her.t * kSkaterHeight, transpose(into) * her.normal, her.part);
}

// A little fir from its foot, its top swayed `sway` metres aside: a stub of trunk, three tiers of boughs narrowing
// to the tip, their tops dusted with snow.
void fir(vec3 o, vec3 w, vec3 foot, float sway, inout SolidMet m) {
  if (!solidNear(o, w, foot + vec3(0.0, 0.04, 0.0), 0.05)) return;
  const float lean = atan(sway, 0.07);
  const mat3 into = mat3(cos(lean), -sin(lean), 0.0, sin(lean), cos(lean), 0.0, 0.0, 0.0, 1.0);
  const vec3 of = into * (o - foot), wf = into * w;
  SolidMet tree = solidBefore(m.t);
  solidCylinder(of, wf, vec3(0.0), vec3(0.0, 0.012, 0.0), 0.004, kBark, tree);
  for (int k = 0; k < 3; ++k) {
    const float base = 0.01 + 0.019 * float(k), r = 0.026 * (1.0 - 0.27 * float(k));
    solidCone(of, wf, vec3(0.0, base, 0.0), vec3(0.0, base + 0.032, 0.0), r, 0.0015, kNeedles, tree);
  }
  if (tree.part == kNeedles) {
    // Snow lies on each tier's upper half, where the next tier above leaves it open.
    const vec3 p = of + wf * tree.t;
    const float tier = (p.y - 0.01) / 0.019;
    if (fract(tier) > 0.55 && tier < 3.4) tree.part = kSnow;
  }
  if (tree.part >= 0 && tree.t < m.t) m = SolidMet(tree.t, transpose(into) * tree.normal, tree.part);
}

void puffs(vec3 o, vec3 w, inout SolidMet m) {
  for (int p = 0; p < 6; ++p) {
    const float opacity = liveValue(22 + 5 * p);
    if (opacity <= 0.15) continue;
    const vec3 centre = vec3(liveValue(18 + 5 * p), liveValue(19 + 5 * p), liveValue(20 + 5 * p));
    solidSphere(o, w, centre, liveValue(21 + 5 * p) * 0.7 * smoothstep(0.15, 0.5, opacity), kSmoke, m);
  }
}

vec3 paintOf(int part) {
  switch (part) {
    case kEngine: return vec3(0.45, 0.05, 0.04);
    case kBoiler: return vec3(0.03, 0.035, 0.04);
    case kRed: return vec3(0.55, 0.06, 0.04);
    case kBrass: return vec3(0.75, 0.55, 0.2);
    case kWheel: return vec3(0.5, 0.08, 0.05);
    case kCream: return vec3(0.8, 0.76, 0.62);
    case kCoach: return kCoaches[coach];
    case kFur: return vec3(0.12, 0.1, 0.12);
    case kSkirt: return vec3(0.7, 0.06, 0.08);
    case kSkin: return vec3(0.85, 0.62, 0.48);
    case kNeedles: return vec3(0.05, 0.2, 0.09);
    case kSnow: return vec3(0.85, 0.88, 0.93);
    case kSmoke: return vec3(0.78, 0.79, 0.82);
    case kBark: return vec3(0.2, 0.12, 0.07);
    case kRod: return vec3(0.6, 0.6, 0.62);
  }
  return vec3(0.5);
}

float shineOf(int part) {
  return part == kBrass || part == kRod ? 80.0 : part == kBoiler || part == kEngine || part == kCoach ? 40.0 : 0.0;
}

// A bauble: where its texel says it is seen, round and glossy under its cap, with the thread it hangs by from the
// bough over its place (which its swing leaves where it was): the thread is looked for only above the bauble and
// within the reach of its swing.
bool bauble(int k, vec2 p, out vec3 drawn) {
  const vec4 seen = texelFetch(villageHeldPicture, ivec2(k, 0), 0);
  if (seen.z <= 0.0) return false;
  const vec2 size = liveSize(), at = seen.xy * size;
  const float radius = max(seen.w, 1.0);
  if (length(p - at) < radius) {
    const vec2 q = (p - at) / radius;
    const vec3 n = vec3(q.x, -q.y, sqrt(max(1.0 - dot(q, q), 0.0)));
    const float lit = 0.35 + 0.65 * max(dot(n, normalize(vec3(-0.3, 0.6, 0.7))), 0.0);
    const float glint = pow(max(dot(n, normalize(vec3(-0.35, 0.45, 1.0))), 0.0), 40.0);
    drawn = q.y < -0.8 ? vec3(0.75, 0.6, 0.3) * lit : kBaubles[(k + int(liveValue(61))) % 5] * lit + vec3(0.9, 0.85, 0.7) * glint;
    return true;
  }
  if (p.y > at.y || abs(p.x - at.x) > 7.0 * radius) return false;
  const vec3 board = thingWorld(2, vec3(0.0)), foot = thingWorld(3, vec3(0.0));
  const vec3 hook = seenAt(thingWorld(2, villageHook(k, foot.xz - board.xz, board.y - foot.y)));
  if (hook.z <= 0.0 || pixelsToSegment(seen.xy, hook.xy) > 0.5) return false;
  drawn = vec3(0.45, 0.38, 0.22);
  return true;
}

void main() {
  const vec2 size = liveSize(), p = pictureCoordinate * size;
  // The ornaments, nearest the eye first met, looked for only inside the box that holds them and their threads.
  const vec4 all = texelFetch(villageHeldPicture, ivec2(40, 0), 0);
  if (all.z > all.x && p.x > all.x * size.x && p.x < all.z * size.x && p.y > all.y * size.y && p.y < all.w * size.y) {
    vec3 drawn;
    for (int k = 0; k < 40; ++k) {
      if (bauble(k, p, drawn)) {
        colour = vec4(drawn, 1.0);
        return;
      }
    }
  }
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  vec3 o, w;
  boardRay(eye, way, o, w);
  // Everything else stands low on the board: a ray that stays above it meets none of it.
  if (w.y >= 0.0 && o.y > 0.14) discard;
  SolidMet m = solidNone();
  train(o, w, m);
  puffs(o, w, m);
  skater(o, w, m);
  for (int j = 0; j < 3; ++j) fir(o, w, vec3(-0.05 + 0.18 * float(j), 0.0, 0.38 - 0.12 * float(j)), 0.08 * liveValue(52 + j), m);
  if (m.part < 0 || hidden(m.t, 0.01)) discard;
  const vec3 at = eye + way * m.t;
  if (m.part == kGlass) {
    colour = vec4(1.0, 0.72, 0.35, 1.0);
    return;
  }
  colour = vec4(solidLit(at, boardWay(normalize(m.normal)), way, paintOf(m.part), shineOf(m.part), m.part == kSmoke ? 0.8 : 0.3), 1.0);
}
