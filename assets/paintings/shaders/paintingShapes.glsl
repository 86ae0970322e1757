// The shapes the paintings' own scenes are built from, for the shared painting tracer: exact hits of boxes, spheres,
// cylinders, cones and flat pieces; signed-distance shapes, marched a group at a time only inside the group's
// bounding box (so a ray that misses a group costs one box test); a box room traced from the inside; the frames of
// the framing's things; and the noise the surfaces are painted with. Each exact test meets the ray from `origin`
// going `way` (unit length) and, when the shape is nearer than what `hit` holds, sets the hit's distance and
// outward normal and returns true; the scene paints what it met. A shape's signed distance goes by the same name,
// measured from a point in the shape's own frame. Included after paintingDiorama.glsl.
//
// A scene marches its groups in one of two ways. `shapeMarch` meets a group and asks the scene for its surface: the
// scene defines `sceneShape` (the distance to one of its groups) and `sceneShapeSurface` (the group's surface at a
// point met). `shapeGroup` meets a group for the scene's table of materials: the scene defines
// `sceneShapeMaterial` (the distance to one of its groups and the material of the nearest shape).
#extension GL_EXT_control_flow_attributes : require
float sceneShape(int group, vec3 p);
DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs);
vec2 sceneShapeMaterial(int group, vec3 p);

// Smooth value noise of a point, 0..1, from the tracer's hash over the integer lattice moved by `lattice` cells
// (each scene keeps the lattice its surfaces were first painted on).
float shapeNoise(vec3 p, int lattice) {
  const vec3 i = floor(p), f = fract(p), u = f * f * (3.0 - 2.0 * f);
  float corners[8];
  for (int k = 0; k < 8; ++k) {
    const uvec3 c = uvec3(ivec3(i) + lattice + ivec3(k & 1, (k >> 1) & 1, k >> 2));
    corners[k] = float(dioramaHash(c.x * 73856093u ^ c.y * 19349663u ^ c.z * 83492791u) >> 8) / 16777216.0;
  }
  return mix(mix(mix(corners[0], corners[1], u.x), mix(corners[2], corners[3], u.x), u.y),
             mix(mix(corners[4], corners[5], u.x), mix(corners[6], corners[7], u.x), u.y), u.z);
}
float shapeNoise(vec3 p) { return shapeNoise(p, 0); }

// Three octaves of the noise, for ripples, clouds and leaves.
float shapeRipple(vec3 p) { return 0.5 * shapeNoise(p) + 0.3 * shapeNoise(p * 2.13) + 0.2 * shapeNoise(p * 4.37); }

// A framing thing's place and size as the block holds them: place.w is 1 when shown, size is width, height, depth.
vec4 thingPlace(int thing) { return row(15 + thing); }
vec3 thingSizeOf(int thing) { return row(39 + thing).xyz; }
// A thing's frame: a world point, a way and a normal into and out of the frame of a thing standing at `at` turned
// by (cos, sin) `turn` about the vertical, the inverse of the way the live fragments place a thing's points.
vec3 shapeLocal(vec3 p, vec3 at, vec2 turn) {
  const vec3 d = p - at;
  return vec3(d.x * turn.x + d.z * turn.y, d.y, -d.x * turn.y + d.z * turn.x);
}
vec3 shapeLocalWay(vec3 w, vec2 turn) { return vec3(w.x * turn.x + w.z * turn.y, w.y, -w.x * turn.y + w.z * turn.x); }
vec3 shapeWorldWay(vec3 n, vec2 turn) { return vec3(n.x * turn.x - n.z * turn.y, n.y, n.x * turn.y + n.z * turn.x); }
vec3 thingAt(int thing) { return paintingPass.rows[15 + thing].xyz; }
bool thingShown(int thing) { return paintingPass.rows[15 + thing].w > 0.5; }
vec2 thingTurn(int thing) { return paintingPass.rows[63 + thing].xy; }
// The frame of the framing's thing `thing`: a world point, a way and a normal into it and back out.
vec3 thingLocal(int thing, vec3 p) { return shapeLocal(p, thingAt(thing), thingTurn(thing)); }
vec3 thingLocalWay(int thing, vec3 w) { return shapeLocalWay(w, thingTurn(thing)); }
vec3 thingWorldWay(int thing, vec3 n) { return shapeWorldWay(n, thingTurn(thing)); }
// A moving thing's phase, 0..1: how far along its movement the engine traces it.
float thingPhase(int thing) { return clamp(paintingPass.rows[39 + thing].w, 0.0, 1.0); }


// The span of the ray inside an upright box.
bool shapeSpan(vec3 origin, vec3 way, vec3 low, vec3 high, out float enter, out float leave) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  enter = max(max(near.x, near.y), near.z);
  leave = min(min(far.x, far.y), far.z);
  return leave > max(enter, 0.0);
}

// Whether the ray passes through an upright box at all before `before` (for the bounds round groups of shapes).
bool shapeCrosses(vec3 origin, vec3 way, vec3 low, vec3 high, float before) {
  float enter, leave;
  return shapeSpan(origin, way, low, high, enter, leave) && enter < before;
}

bool shapeBox(vec3 origin, vec3 way, vec3 low, vec3 high, inout DioramaHit hit) {
  const vec3 inverse = 1.0 / way;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter <= 1e-4 || enter >= leave || enter >= hit.t) return false;
  hit.t = enter;
  hit.normal = -sign(way) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
  return true;
}

// A box turned `degrees` about the vertical through `at`, given in its own frame.
bool shapeTurnedBox(vec3 origin, vec3 way, vec3 at, float degrees, vec3 low, vec3 high, inout DioramaHit hit) {
  const float a = radians(degrees);
  const mat2 turn = mat2(cos(a), -sin(a), sin(a), cos(a));
  const vec3 o = origin - at;
  const vec2 oxz = turn * o.xz, wxz = turn * way.xz;
  if (!shapeBox(vec3(oxz.x, o.y, oxz.y), vec3(wxz.x, way.y, wxz.y), low, high, hit)) return false;
  const vec2 back = transpose(turn) * hit.normal.xz;
  hit.normal = vec3(back.x, hit.normal.y, back.y);
  return true;
}

bool shapeSphere(vec3 origin, vec3 way, vec3 centre, float radius, inout DioramaHit hit) {
  const vec3 oc = origin - centre;
  const float b = dot(oc, way), c = dot(oc, oc) - radius * radius, d = b * b - c;
  if (d < 0.0) return false;
  const float root = sqrt(d);
  float t = -b - root;
  if (t <= 1e-4) t = -b + root;
  if (t <= 1e-4 || t >= hit.t) return false;
  hit.t = t;
  hit.normal = (oc + way * t) / radius;
  return true;
}

// A cylinder along the axis `axis` (0 x, 1 y, 2 z) through `centre`, `halfLength` long either side: true when met
// nearer than the hit, with the hit's distance and normal set.
bool shapeCylinder(vec3 origin, vec3 way, vec3 centre, int axis, float radius, float halfLength, inout DioramaHit hit) {
  vec3 o = origin - centre, w = way;
  o = axis == 0 ? o.yzx : axis == 1 ? o.zxy : o;
  w = axis == 0 ? w.yzx : axis == 1 ? w.zxy : w;
  // Now the axis is z.
  const float a = dot(w.xy, w.xy), b = dot(o.xy, w.xy), c = dot(o.xy, o.xy) - radius * radius;
  float best = hit.t;
  vec3 normal = vec3(0.0);
  if (a > 1e-9) {
    const float d = b * b - a * c;
    if (d >= 0.0) {
      const float root = sqrt(d);
      for (int k = 0; k < 2; ++k) {
        const float t = (-b + (k == 0 ? -root : root)) / a;
        if (t > 1e-4 && t < best && abs(o.z + w.z * t) <= halfLength) {
          best = t;
          normal = vec3((o.xy + w.xy * t) / radius, 0.0);
          break;
        }
      }
    }
  }
  if (abs(w.z) > 1e-9) {
    for (int k = 0; k < 2; ++k) {
      const float cap = k == 0 ? -halfLength : halfLength;
      const float t = (cap - o.z) / w.z;
      const vec2 at = o.xy + w.xy * t;
      if (t > 1e-4 && t < best && dot(at, at) <= radius * radius) {
        best = t;
        normal = vec3(0.0, 0.0, sign(cap));
      }
    }
  }
  if (best >= hit.t) return false;
  hit.t = best;
  hit.normal = axis == 0 ? normal.zxy : axis == 1 ? normal.yzx : normal;
  return true;
}

// An upright cone from a foot circle of `radius` at `foot` to its tip `height` above: true when met nearer.
bool shapeCone(vec3 origin, vec3 way, vec3 foot, float radius, float height, inout DioramaHit hit) {
  const vec3 tip = foot + vec3(0.0, height, 0.0);
  const float k = radius / height, k2 = k * k;
  const vec3 o = origin - tip;
  const float a = dot(way.xz, way.xz) - k2 * way.y * way.y, b = dot(o.xz, way.xz) - k2 * o.y * way.y,
              c = dot(o.xz, o.xz) - k2 * o.y * o.y;
  if (abs(a) < 1e-9) return false;
  const float d = b * b - a * c;
  if (d < 0.0) return false;
  const float root = sqrt(d);
  float best = hit.t;
  for (int s = 0; s < 2; ++s) {
    const float t = (-b + (s == 0 ? -root : root) * sign(a)) / a;
    const float y = o.y + way.y * t;
    if (t > 1e-4 && t < best && y <= 0.0 && y >= -height) {
      best = t;
      break;
    }
  }
  if (best >= hit.t) return false;
  const vec3 p = o + way * best;
  hit.t = best;
  hit.normal = normalize(vec3(p.x, k * length(p.xz), p.z));
  return true;
}

// A flat level piece at height y over the rectangle low..high (x, z).
bool shapeLevel(vec3 origin, vec3 way, float y, vec2 low, vec2 high, inout DioramaHit hit) {
  if (abs(way.y) < 1e-9) return false;
  const float t = (y - origin.y) / way.y;
  if (t <= 1e-4 || t >= hit.t) return false;
  const vec2 at = origin.xz + way.xz * t;
  if (any(lessThan(at, low)) || any(greaterThan(at, high))) return false;
  hit.t = t;
  hit.normal = vec3(0.0, -sign(way.y), 0.0);
  return true;
}

// The distance to a level surface at `height` seen from above; none from below.
float shapeLevelFromAbove(vec3 origin, vec3 way, float height) {
  if (way.y >= -1e-6 || origin.y <= height) return dioramaNoHit;
  return (height - origin.y) / way.y;
}

#include "paintingPrimitives.glsl"


// Group `group` marched along the ray inside its box, at most `steps` steps: the surface met nearer than the hit.
// Where the march meets the surface, the loop goes on for the four taps round the point that give its normal, so
// that the scene's distance is asked from one place: the graphics compile a scene's code once for each place it is
// called from.
void shapeMarch(int group, vec3 origin, vec3 way, vec3 low, vec3 high, int steps, inout DioramaHit hit, bool bulbs) {
  float enter, leave;
  if (!shapeSpan(origin, way, low, high, enter, leave)) return;
  float t = max(enter, 1e-4);
  leave = min(leave, hit.t);
  const vec2 e = vec2(1e-3, -1e-3);
  const vec3 taps[4] = vec3[4](e.xyy, e.yyx, e.yxy, e.xxx);
  vec3 normal = vec3(0.0);
  int tap = -1;  // the tap being taken, -1 while marching
  for (int i = 0; i < steps + 4; ++i) {
    if (tap < 0 && (i >= steps || t >= leave)) return;
    const float d = sceneShape(group, origin + way * t + (tap < 0 ? vec3(0.0) : taps[tap]));
    if (tap >= 0) {
      normal += taps[tap] * d;
      if (++tap == 4) break;
    } else if (d < 2.5e-4 + 1e-4 * t) {
      tap = 0;
    } else {
      t += d;
    }
  }
  if (tap == 4) hit = sceneShapeSurface(group, origin + way * t, normalize(normal), t, bulbs);
}

// A hit met by one of the exact shapes above, painted plain.
void shapePaint(inout DioramaHit hit, vec3 albedo) {
  hit.albedo = albedo;
  hit.glow = 0.0;
  hit.emission = vec3(0.0);
  hit.mirror = 0.0;
}

// Light a surface gives off, counted only where the eye meets it and only in the free lamps' own block, so that
// the music weighs it with those lamps and the picture carries no stray sparks from rays that found it by chance.
vec3 shapeGlow(bool bulbs, vec3 light) { return bulbs && tracesLamps() ? light : vec3(0.0); }
// The same for light that belongs with the far light and the sky (a painted sky, a dusk glow).
vec3 shapeSkyGlow(bool bulbs, vec3 light) { return bulbs && tracesFarLight() ? light : vec3(0.0); }

// A convex piece bounded by up to six planes (a point p is inside where dot(plane.xyz, p) <= plane.w for all):
// true when met nearer than the hit, with the hit's distance and normal set.
bool shapeConvex(vec3 origin, vec3 way, vec4 planes[6], int count, inout DioramaHit hit) {
  float enter = -1e9, leave = 1e9;
  vec3 normal = vec3(0.0);
  for (int k = 0; k < count; ++k) {
    const float facing = dot(planes[k].xyz, way), gap = planes[k].w - dot(planes[k].xyz, origin);
    if (abs(facing) < 1e-9) {
      if (gap < 0.0) return false;
      continue;
    }
    const float t = gap / facing;
    if (facing < 0.0) {
      if (t > enter) enter = t, normal = planes[k].xyz;
    } else {
      leave = min(leave, t);
    }
  }
  if (enter > leave || enter <= 1e-4 || enter >= hit.t) return false;
  hit.t = enter;
  hit.normal = normal;
  return true;
}

const int shapeMaterialSteps = 72;

// Marches one group from t0 to t1 (world units, for a world-space ray): the distance met, or dioramaNoHit, with
// the material of the nearest shape there and the surface's normal. As in `shapeMarch`, the four taps that give
// the normal are taken by the march's own loop, so that the scene's distance is asked from one place.
float shapeMarchMaterial(int group, vec3 o, vec3 w, float t0, float t1, out float material, out vec3 normal) {
  const vec2 k = vec2(1.0, -1.0) * 0.0007;
  const vec3 taps[4] = vec3[4](k.xyy, k.yyx, k.yxy, k.xxx);
  float t = t0;
  material = 0.0;
  normal = vec3(0.0);
  int tap = -1;  // the tap being taken, -1 while marching
  [[dont_unroll]] for (int i = 0; i < shapeMaterialSteps + 4; ++i) {
    if (tap < 0 && (i >= shapeMaterialSteps || t >= t1)) return dioramaNoHit;
    const vec2 d = sceneShapeMaterial(group, o + w * t + (tap < 0 ? vec3(0.0) : taps[tap]));
    if (tap >= 0) {
      normal += taps[tap] * d.x;
      if (++tap == 4) break;
    } else if (d.x < 0.0004 * (1.0 + t)) {
      material = d.y;
      tap = 0;
    } else {
      t += max(d.x, 0.0006);
    }
  }
  normal = normalize(normal);
  return t;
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
  float enter, leave;
  shapeSpan(o, w, low, high, enter, leave);
  enter = max(enter, 0.0);
  if (enter > leave || enter >= met.t) return;
  float material;
  vec3 normal;
  const float t = shapeMarchMaterial(group, o, w, enter, min(leave, met.t), material, normal);
  if (t < met.t) met.group = group, met.t = t, met.material = material, met.normal = normal;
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

// The noise the materials of the scenes' tables are painted with. // The smoothing's guides keep the edges between surfaces, not their grain: for the guides every material's noise
// is its middle value, so that a painted surface guides as one.
float shapeHash(vec3 p) {
  DIORAMA_GUIDES_ONLY(return 0.5;)
  const uvec3 q = uvec3(ivec3(floor(p)) + 32768);
  return float(dioramaHash(q.x * 73856093u ^ q.y * 19349663u ^ q.z * 83492791u) >> 8) / 16777216.0;
}
float shapeMaterialNoise(vec3 p) {
  DIORAMA_GUIDES_ONLY(return 0.5;)
  return shapeNoise(p, 32768);
}
float shapeFbm(vec3 p) {
  return 0.5 * shapeMaterialNoise(p) + 0.25 * shapeMaterialNoise(p * 2.03 + 7.1) +
         0.125 * shapeMaterialNoise(p * 4.1 + 3.3) + 0.125 * shapeMaterialNoise(p * 8.3 + 1.7);
}
// Wood whose grain runs along `along`: long rings stretched by a slow wobble, between a dark and a light tone.
vec3 shapeWood(vec3 p, vec3 along, vec3 dark, vec3 light) {
  DIORAMA_GUIDES_ONLY(return 0.5 * (dark + light);)
  const vec3 a = normalize(along);
  const vec3 across = p - a * dot(p, a);
  const float rings = length(across * vec3(31.0, 23.0, 27.0)) + 3.0 * shapeFbm(p * vec3(3.0, 3.0, 3.0) + a * 2.0);
  const float grain = smoothstep(0.25, 0.75, fract(rings)) * 0.6 + 0.4 * shapeFbm(p * 40.0 * (vec3(1.0) - a * 0.9));
  return mix(dark, light, grain);
}
// Lime plaster: a warm tone, mottled and patchy.
vec3 shapePlaster(vec3 p, vec3 tone) {
  return tone * (0.86 + 0.14 * shapeFbm(p * 3.0) + 0.06 * shapeMaterialNoise(p * 37.0));
}

// A flame met: what it gives off, and for the smoothing's paint guide a colour no painted surface has, so that
// the smoothing keeps its edge instead of spreading it into the surfaces round it.
DioramaHit shapeFlame(float t, vec3 normal, vec3 emission) {
  return DioramaHit(t, normal, DIORAMA_GUIDE_OR(vec3(3.0, 2.0, 0.5), vec3(0.0)), 0.0, emission, 0.0);
}
