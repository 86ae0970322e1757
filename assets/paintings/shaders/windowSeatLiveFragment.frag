#version 460
#extension GL_GOOGLE_include_directive : require
// The window seat's cat (thing 4) curled on its cushion, breathing with the two-beat swell (value 1), its head
// turned towards the newest bird (value 3) and its ears twitching on alternate beats (values 7 and 8); beyond
// the window (thing 1) the birds coming to the five perches of the feeder (thing 6; values 9 to 23) and the snow
// falling. The window, the evening beyond it and the feeder are the traced picture's.
#include "festiveLive.glsl"
#include "festiveSolids.glsl"
#include "windowSeatCat.glsl"

const float kPi = 3.14159265;

// The cat as the music moves it, marched in its own frame and lit as the traced room lights it (the lamp's warm
// light from the room, the evening's blue from the window): true with its colour where this pixel shows it.
bool catAt(out vec3 drawn) {
  const vec3 size = thingSize(4);
  const float c = size.x / 0.24;
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec4 place = frame.rows[15 + 4], turn = frame.rows[63 + 4];
  const vec3 o = eye - place.xyz;
  const vec3 origin = vec3(o.x * turn.x + o.z * turn.y, o.y, -o.x * turn.y + o.z * turn.x) / c;
  const vec3 w = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
  // The span of the view inside the cat's box.
  const vec3 low = vec3(-0.3, 0.0, -0.3), high = vec3(0.3, 0.33, 0.3);
  const vec3 t0 = (low - origin) / w, t1 = (high - origin) / w;
  const float enter = max(max(min(t0, t1).x, min(t0, t1).y), min(t0, t1).z);
  const float leave = min(min(max(t0, t1).x, max(t0, t1).y), max(t0, t1).z);
  if (leave <= max(enter, 0.0)) return false;
  const float breath = liveValue(1), head = liveValue(3);
  const vec2 ears = vec2(liveValue(7), liveValue(8));
  float t = max(enter, 0.0);
  int part = 0;
  for (int i = 0; i < 48; ++i) {
    const float d = catShape(origin + w * t, breath, head, ears, part);
    if (d < 0.001) break;
    t += d;
    if (t > leave) return false;
  }
  const vec3 p = origin + w * t;
  const vec2 e = vec2(0.002, -0.002);
  int unused;
  const vec3 n = normalize(e.xyy * catShape(p + e.xyy, breath, head, ears, unused) + e.yyx * catShape(p + e.yyx, breath, head, ears, unused) +
                           e.yxy * catShape(p + e.yxy, breath, head, ears, unused) + e.xxx * catShape(p + e.xxx, breath, head, ears, unused));
  const vec3 world = place.xyz + c * vec3(p.x * turn.x - p.z * turn.y, p.y, p.x * turn.y + p.z * turn.x);
  const vec3 normal = vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x);
  const vec3 lamp = frame.rows[9].xyz;
  const vec3 toLamp = lamp - world;
  const float warm = max(dot(normal, normalize(toLamp)), 0.0) / max(dot(toLamp, toLamp), 0.3);
  const float cool = max(dot(normal, vec3(0.0, 0.3, -1.0)), 0.0);
  drawn = catFur(p, part) * (vec3(1.0, 0.78, 0.55) * (0.45 + 0.8 * warm) + vec3(0.35, 0.42, 0.6) * (0.25 * cool + 0.3 * max(normal.y, 0.0)));
  return true;
}

// A bird of kind 1 to 4 (a cardinal, a blue jay, a sparrow, a goldfinch) in its own frame, facing +x: a plump body,
// a round head with its beak, a tail cocked up, its wings folded or, while it flies, beating.
void birdShape(vec3 o, vec3 w, float kind, float flap, inout SolidMet m) {
  solidEllipsoid(o, w, vec3(0.0, 0.045, 0.0), vec3(0.05, 0.032, 0.032), 0, m);
  solidEllipsoid(o, w, vec3(0.012, 0.036, 0.0), vec3(0.036, 0.025, 0.027), 1, m);
  solidSphere(o, w, vec3(0.045, 0.075, 0.0), 0.024, 0, m);
  solidCone(o, w, vec3(0.064, 0.072, 0.0), vec3(0.086, 0.07, 0.0), 0.009, 0.001, 2, m);
  solidSphere(o, w, vec3(0.058, 0.082, 0.015), 0.004, 3, m);
  solidSphere(o, w, vec3(0.058, 0.082, -0.015), 0.004, 3, m);
  if (kind < 1.5) solidCone(o, w, vec3(0.04, 0.092, 0.0), vec3(0.028, 0.118, 0.0), 0.012, 0.002, 0, m);  // the cardinal's crest
  SolidMet tail = solidBefore(m.t);
  const mat3 cocked = solidTurnedZ(-0.4);
  solidEllipsoid(transpose(cocked) * (o - vec3(-0.055, 0.055, 0.0)), transpose(cocked) * w, vec3(-0.03, 0.0, 0.0), vec3(0.045, 0.006, 0.02), 4, tail);
  solidFromTurned(tail, cocked, m);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    const mat3 raised = solidTurnedX(-side * flap);
    SolidMet wing = solidBefore(m.t);
    solidEllipsoid(transpose(raised) * (o - vec3(0.0, 0.055, side * 0.026)), transpose(raised) * w,
                   vec3(-0.005, 0.0, side * 0.02 * flap), vec3(0.042, 0.007 + 0.012 * (1.0 - flap), 0.024 + 0.02 * flap), 4, wing);
    solidFromTurned(wing, raised, m);
  }
}

vec3 birdPaint(float kind, int part) {
  // Body, breast, beak, eye, wings and tail.
  const vec3 coats[4] = vec3[4](vec3(0.62, 0.05, 0.04), vec3(0.18, 0.32, 0.68), vec3(0.42, 0.3, 0.18), vec3(0.88, 0.72, 0.12));
  const vec3 breasts[4] = vec3[4](vec3(0.66, 0.08, 0.05), vec3(0.82, 0.84, 0.86), vec3(0.7, 0.62, 0.5), vec3(0.9, 0.78, 0.2));
  const vec3 wings[4] = vec3[4](vec3(0.45, 0.04, 0.03), vec3(0.12, 0.2, 0.5), vec3(0.28, 0.18, 0.1), vec3(0.08, 0.07, 0.06));
  const int k = clamp(int(kind + 0.5) - 1, 0, 3);
  if (part == 1) return breasts[k];
  if (part == 2) return k == 0 ? vec3(0.9, 0.45, 0.1) : vec3(0.3, 0.25, 0.2);
  if (part == 3) return vec3(0.02);
  if (part == 4) return wings[k];
  return coats[k];
}

// The birds at the feeder's five perches, coming in and flying off, facing the way their perch faces.
bool birdAt(out vec3 drawn) {
  const vec3 feeder = thingSize(6);
  if (seenAt(thingWorld(6, vec3(0.0))).z <= 0.0) return false;
  const vec4 perches[5] = vec4[5](vec4(-0.29 * feeder.x, 0.034 + 0.5 * feeder.y, 0.4 * feeder.z, kPi),
                                  vec4(0.29 * feeder.x, 0.034 + 0.5 * feeder.y, 0.47 * feeder.z, 0.0),
                                  vec4(-0.47 * feeder.x, 0.034 + 0.5 * feeder.y, -0.08 * feeder.z, 0.0),
                                  vec4(0.47 * feeder.x, 0.034 + 0.5 * feeder.y, -0.02 * feeder.z, kPi),
                                  vec4(0.0, feeder.y + 0.04, 0.3 * feeder.z, kPi / 2.0));
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec4 place = frame.rows[15 + 6], turn = frame.rows[63 + 6];
  const vec3 d = eye - place.xyz;
  const vec3 o = vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
  const vec3 w = vec3(way.x * turn.x + way.z * turn.y, way.y, -way.x * turn.y + way.z * turn.x);
  SolidMet m = solidNone();
  float kindMet = 0.0;
  for (int k = 0; k < 5; ++k) {
    const float kind = liveValue(9 + 3 * k);
    if (kind < 0.5) continue;
    const float time = liveValue(10 + 3 * k), leaving = liveValue(11 + 3 * k);
    vec4 at = perches[k];
    float flap = 0.0;
    if (leaving >= 0.0) {
      const float s = pow(min(leaving / 0.9, 1.0), 2.0);
      at.xz += vec2(1.4 * s * cos(at.w), s * (1.4 * sin(at.w) - 0.8));
      at.y += s * 0.6;
      flap = 0.5 + 0.5 * sin(leaving * 40.0);
    } else if (time < 1.0) {
      const float b = 1.0 - max(time, 0.0);
      at.xz -= vec2(1.2 * b * b * cos(at.w), b * b * (1.2 * sin(at.w) + 0.9));
      at.y += b * 0.5;
      flap = b * (0.5 + 0.5 * sin(time * 40.0));
    }
    if (!solidNear(o, w, at.xyz + vec3(0.0, 0.05, 0.0), 0.12)) continue;
    const mat3 into = solidTurnedY(at.w);
    SolidMet bird = solidBefore(m.t);
    birdShape(into * (o - at.xyz), into * w, kind, flap, bird);
    if (bird.part >= 0 && bird.t < m.t) {
      m = SolidMet(bird.t, transpose(into) * bird.normal, bird.part);
      kindMet = kind;
    }
  }
  if (m.part < 0) return false;
  const vec3 n = normalize(m.normal);
  const vec3 normal = vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x);
  drawn = solidLit(eye + way * m.t, normal, way, birdPaint(kindMet, m.part), m.part == 3 ? 60.0 : 0.0, 0.6);
  return true;
}

void main() {
  vec3 drawn;
  if (catAt(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  // Beyond the panes (as the traced window wall divides them) the birds and the falling snow.
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, -size.z);
  if (met.z <= 0.0 || abs(met.x) > 0.5 * size.x || met.y < 0.64 || met.y > size.y) discard;
  const vec2 at = vec2(met.x / size.x + 0.5, (met.y - 0.64) / (size.y - 0.64));
  if (abs(fract(at.x * 3.0) - 0.5) > 0.47 || abs(at.y - 0.55) < 0.012 || at.y > 0.97 || at.x < 0.02 || at.x > 0.98) discard;
  if (birdAt(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  float bright = 0.0;
  if (!festiveFlake(liveValue(4) * 2.0, 0.2, sin(liveValue(5)) * 0.3, bright)) discard;
  colour = vec4(vec3(0.55, 0.6, 0.75) * bright, 1.0);
}
