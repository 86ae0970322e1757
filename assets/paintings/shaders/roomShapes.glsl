// What the modelled rooms' scenes share: signed-distance shapes, a sphere tracer that marches one group of shapes
// only inside that group's bounding box (so a ray that misses a group costs one box test), a box room traced from
// the inside, the frames of the framing's things, and the noise the materials are painted with.
// A scene that includes this defines `vec2 roomShapesDistance(int group, vec3 p)`: the distance from p to the
// group's shapes and the material of the nearest.
#extension GL_EXT_control_flow_attributes : require
vec2 roomShapesDistance(int group, vec3 p);

const int roomShapesSteps = 72;

// ---- shapes (each measured from the shape's own origin) ----
float shapeBox(vec3 p, vec3 extent) {
  const vec3 q = abs(p) - extent;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}
float shapeRoundBox(vec3 p, vec3 extent, float r) { return shapeBox(p, extent - r) - r; }
float shapeSphere(vec3 p, float r) { return length(p) - r; }
float shapeCapsule(vec3 p, vec3 a, vec3 b, float r) {
  const vec3 pa = p - a, ba = b - a;
  const float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-8), 0.0, 1.0);
  return length(pa - ba * h) - r;
}
// An upright cylinder from y = 0 to y = height.
float shapeCylinder(vec3 p, float radius, float height) {
  const vec2 d = vec2(length(p.xz) - radius, abs(p.y - 0.5 * height) - 0.5 * height);
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0));
}
// A ring lying in the xz plane.
float shapeTorus(vec3 p, float big, float small) { return length(vec2(length(p.xz) - big, p.y)) - small; }
float shapeEllipsoid(vec3 p, vec3 r) {
  const float k0 = length(p / r), k1 = length(p / (r * r));
  return k0 * (k0 - 1.0) / max(k1, 1e-8);
}
// A turned shape about the y axis whose radius at each height the caller gives: a bound, not an exact distance.
float shapeLathe(vec3 p, float radius, float low, float high) {
  const vec2 d = vec2(length(p.xz) - radius, max(low - p.y, p.y - high));
  return 0.75 * (min(max(d.x, d.y), 0.0) + length(max(d, 0.0)));
}
float shapeSmoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
// The nearer of two (distance, material) pairs.
vec2 shapeNearer(vec2 a, vec2 b) { return a.x < b.x ? a : b; }

// ---- frames ----
// A world point in the frame of a thing standing at `at` turned by (cos, sin) `turn` about the vertical, the inverse
// of the way the live fragments place a thing's points in the world.
vec3 shapeLocal(vec3 p, vec3 at, vec2 turn) {
  const vec3 d = p - at;
  return vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
}
vec3 shapeLocalWay(vec3 w, vec2 turn) { return vec3(w.x * turn.x + w.z * turn.y, w.y, -w.x * turn.y + w.z * turn.x); }
vec3 shapeWorldWay(vec3 n, vec2 turn) { return vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x); }
vec3 thingAt(int thing) { return paintingPass.rows[15 + thing].xyz; }
bool thingShown(int thing) { return paintingPass.rows[15 + thing].w > 0.5; }
vec3 thingSizeOf(int thing) { return paintingPass.rows[39 + thing].xyz; }  // width, height, depth
vec2 thingTurn(int thing) { return paintingPass.rows[63 + thing].xy; }
// A moving thing's phase, 0..1: how far along its movement the engine traces it.
float thingPhase(int thing) { return clamp(paintingPass.rows[39 + thing].w, 0.0, 1.0); }

// ---- tracing ----
// Where a ray enters and leaves a box (enter > leave when it misses).
vec2 shapeSpan(vec3 o, vec3 w, vec3 low, vec3 high) {
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  return vec2(max(max(near.x, near.y), max(near.z, 0.0)), min(min(far.x, far.y), far.z));
}

// Marches one group from t0 to t1 (world units, for a world-space ray): the distance met, or dioramaNoHit.
float shapeMarch(int group, vec3 o, vec3 w, float t0, float t1, out float material) {
  float t = t0;
  material = 0.0;
  [[dont_unroll]] for (int i = 0; i < roomShapesSteps && t < t1; ++i) {
    const vec2 d = roomShapesDistance(group, o + w * t);
    if (d.x < 0.0004 * (1.0 + t)) {
      material = d.y;
      return t;
    }
    t += max(d.x, 0.0006);
  }
  return dioramaNoHit;
}

vec3 shapeNormal(int group, vec3 p) {
  const vec2 k = vec2(1.0, -1.0) * 0.0007;
  return normalize(k.xyy * roomShapesDistance(group, p + k.xyy).x + k.yyx * roomShapesDistance(group, p + k.yyx).x +
                   k.yxy * roomShapesDistance(group, p + k.yxy).x + k.xxx * roomShapesDistance(group, p + k.xxx).x);
}

// A group within its box, in a thing's frame: when met nearer than `hit`'s distance, the group, the distance and
// the material in (group, t, material) and the normal in world terms.
struct ShapeMet {
  int group;
  float t;
  float material;
  vec3 normal;  // in the frame the group was marched in
};
void shapeGroup(int group, vec3 o, vec3 w, vec3 low, vec3 high, inout ShapeMet met) {
  const vec2 span = shapeSpan(o, w, low, high);
  if (span.x > span.y || span.x >= met.t) return;
  float material;
  const float t = shapeMarch(group, o, w, span.x, min(span.y, met.t), material);
  if (t < met.t) {
    met.group = group, met.t = t, met.material = material;
    met.normal = shapeNormal(group, o + w * t);
  }
}

// Group `group` marched in the frame of `thing` within the box low..high about it: a nearer meeting than `met`
// replaces it, its normal turned back into the room's frame, and `metThing` names the thing met.
void shapeThingGroup(int group, int thing, vec3 o, vec3 w, vec3 low, vec3 high, inout ShapeMet met, inout int metThing) {
  const vec2 turn = thingTurn(thing);
  ShapeMet m = ShapeMet(0, met.t, 0.0, vec3(0.0));
  shapeGroup(group, shapeLocal(o, thingAt(thing), turn), shapeLocalWay(w, turn), low, high, m);
  if (m.group == group) met = m, met.normal = shapeWorldWay(m.normal, turn), metThing = thing;
}

// The opening of a scene's table of materials: the point where `met` lies, in the room (`at`) and in the frame of
// `thing`, the thing its group belongs to (`local`), and a plain surface there for the table to paint.
DioramaHit shapeMetSurface(ShapeMet met, int thing, vec3 origin, vec3 way, out vec3 at, out vec3 local) {
  at = origin + way * met.t;
  local = shapeLocal(at, thingAt(thing), thingTurn(thing));
  return dioramaSurface(met.t, met.normal, vec3(0.5));
}

// The inside of a box room, as the ray leaves it: its distance and the inward normal.
float roomInside(vec3 o, vec3 w, vec3 low, vec3 high, out vec3 normal) {
  const vec3 inverse = 1.0 / w;
  const vec3 far = max((low - o) * inverse, (high - o) * inverse);
  const float leave = min(min(far.x, far.y), far.z);
  normal = leave == far.x ? vec3(-sign(w.x), 0, 0) : leave == far.y ? vec3(0, -sign(w.y), 0) : vec3(0, 0, -sign(w.z));
  return leave;
}

// ---- noise for the materials ----
// The smoothing's guides keep the edges between surfaces, not their grain: for the guides every material's noise
// is its middle value, so that a painted surface guides as one.
float shapeHash(vec3 p) {
#ifdef DIORAMA_GUIDE
  return 0.5;
#endif
  const uvec3 q = uvec3(ivec3(floor(p)) + 32768);
  return float(dioramaHash(q.x * 73856093u ^ q.y * 19349663u ^ q.z * 83492791u) >> 8) / 16777216.0;
}
float shapeNoise(vec3 p) {
#ifdef DIORAMA_GUIDE
  return 0.5;
#endif
  const vec3 i = floor(p), f = fract(p), u = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(shapeHash(i), shapeHash(i + vec3(1, 0, 0)), u.x),
                 mix(shapeHash(i + vec3(0, 1, 0)), shapeHash(i + vec3(1, 1, 0)), u.x), u.y),
             mix(mix(shapeHash(i + vec3(0, 0, 1)), shapeHash(i + vec3(1, 0, 1)), u.x),
                 mix(shapeHash(i + vec3(0, 1, 1)), shapeHash(i + vec3(1, 1, 1)), u.x), u.y), u.z);
}
float shapeFbm(vec3 p) {
  return 0.5 * shapeNoise(p) + 0.25 * shapeNoise(p * 2.03 + 7.1) + 0.125 * shapeNoise(p * 4.1 + 3.3) +
         0.125 * shapeNoise(p * 8.3 + 1.7);
}
// Wood whose grain runs along `along`: long rings stretched by a slow wobble, between a dark and a light tone.
vec3 shapeWood(vec3 p, vec3 along, vec3 dark, vec3 light) {
#ifdef DIORAMA_GUIDE
  return 0.5 * (dark + light);
#endif
  const vec3 a = normalize(along);
  const vec3 across = p - a * dot(p, a);
  const float rings = length(across * vec3(31.0, 23.0, 27.0)) + 3.0 * shapeFbm(p * vec3(3.0, 3.0, 3.0) + a * 2.0);
  const float grain = smoothstep(0.25, 0.75, fract(rings)) * 0.6 + 0.4 * shapeFbm(p * 40.0 * (vec3(1.0) - a * 0.9));
  return mix(dark, light, grain);
}
// Lime plaster: a warm tone, mottled and patchy.
vec3 shapePlaster(vec3 p, vec3 tone) {
  return tone * (0.86 + 0.14 * shapeFbm(p * 3.0) + 0.06 * shapeNoise(p * 37.0));
}

// ---- lamps of the scene's own ----
// A scene whose lamps are its own (not the framing's free lamps) lights a surface from them itself, in the block
// of each lamp's group, and hands the light back as what the surface gives off. `roomShapesSees` is the scene's
// own test that nothing stands between two points.
bool roomShapesSees(vec3 from, vec3 way, float distance);

// The light a small round lamp of `power` at `lamp` sends to a surface, one sample of its ball, or nothing where
// the scene shades it.
vec3 roomLamp(vec3 at, vec3 normal, vec3 lamp, float radius, vec3 power) {
  const vec3 jitter = normalize(vec3(dioramaRandom(), dioramaRandom(), dioramaRandom()) - 0.5) * radius;
  const vec3 to = lamp + jitter - at;
  const float r = max(length(to), radius);
  const float cosine = dot(normal, to) / r;
  if (cosine <= 0.0 || !roomShapesSees(at + normal * 1e-3, to / r, r - radius)) return vec3(0.0);
  return power * cosine / (r * r);
}

// What a met surface gives off under a lamp: its diffuse share of the lamp's light, and on a mirror the lamp's
// highlight, which the mirror's own bounce would seldom find.
vec3 roomLit(DioramaHit hit, vec3 origin, vec3 way, vec3 lamp, float radius, vec3 power) {
  if (hit.t >= dioramaNoHit || hit.glow > 0.0) return vec3(0.0);
  const vec3 at = origin + way * hit.t;
  const vec3 normal = dot(hit.normal, way) > 0.0 ? -hit.normal : hit.normal;
  const vec3 light = roomLamp(at, normal, lamp, radius, power);
  const vec3 toLamp = normalize(lamp - at);
  const float shine = pow(max(dot(reflect(way, normal), toLamp), 0.0), 60.0) * 3.0;
  return hit.albedo * light * ((1.0 - hit.mirror) + hit.mirror * shine);
}

// A box met from outside: when nearer than `t`, its distance in `t` and the face's outward normal.
bool shapeBoxMet(vec3 o, vec3 w, vec3 low, vec3 high, inout float t, inout vec3 normal) {
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter <= 1e-4 || enter >= leave || enter >= t) return false;
  t = enter;
  normal = -sign(w) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
  return true;
}

// A flame met: what it gives off, and for the smoothing's paint guide a colour no painted surface has, so that
// the smoothing keeps its edge instead of spreading it into the surfaces round it.
DioramaHit shapeFlame(float t, vec3 normal, vec3 emission) {
#ifdef DIORAMA_GUIDE
  return DioramaHit(t, normal, vec3(3.0, 2.0, 0.5), 0.0, emission, 0.0);
#else
  return DioramaHit(t, normal, vec3(0.0), 0.0, emission, 0.0);
#endif
}
