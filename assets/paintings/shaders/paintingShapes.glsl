// The shapes the paintings' own scenes are built from, for the shared painting tracer: exact hits of boxes, spheres,
// cylinders, cones and flat pieces, and signed-distance groups marched only inside their bounding boxes. Each exact
// test meets the ray from `origin` going `way` (unit length) and, when the shape is nearer than what `hit` holds,
// sets the hit's distance and outward normal and returns true; the scene paints what it met. A scene that includes
// this (after paintingDiorama.glsl) defines `sceneShape` (the distance to one of its groups) and
// `sceneShapeSurface` (the group's surface at a point met), and calls `shapeMarch` for each group the ray may meet.
float sceneShape(int group, vec3 p);
DioramaHit sceneShapeSurface(int group, vec3 p, vec3 normal, float t, bool bulbs);

// Smooth value noise of a point, 0..1, from the tracer's hash.
float shapeNoise(vec3 p) {
  const vec3 i = floor(p), f = fract(p), u = f * f * (3.0 - 2.0 * f);
  float corners[8];
  for (int k = 0; k < 8; ++k) {
    const uvec3 c = uvec3(ivec3(i) + ivec3(k & 1, (k >> 1) & 1, k >> 2));
    corners[k] = float(dioramaHash(c.x * 73856093u ^ c.y * 19349663u ^ c.z * 83492791u) >> 8) / 16777216.0;
  }
  return mix(mix(mix(corners[0], corners[1], u.x), mix(corners[2], corners[3], u.x), u.y),
             mix(mix(corners[4], corners[5], u.x), mix(corners[6], corners[7], u.x), u.y), u.z);
}

// Three octaves of the noise, for ripples, clouds and leaves.
float shapeRipple(vec3 p) { return 0.5 * shapeNoise(p) + 0.3 * shapeNoise(p * 2.13) + 0.2 * shapeNoise(p * 4.37); }

// A framing thing's place and size as the block holds them: place.w is 1 when shown, size is width, height, depth.
vec4 thingPlace(int thing) { return row(15 + thing); }
vec3 thingSizeOf(int thing) { return row(39 + thing).xyz; }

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

// Signed distances.
float shapeEllipsoid(vec3 p, vec3 radii) {
  const float k0 = length(p / radii), k1 = length(p / (radii * radii));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}
float shapeCapsule(vec3 p, vec3 a, vec3 b, float radius) {
  const vec3 pa = p - a, ba = b - a;
  return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0)) - radius;
}
float shapeRoundBox(vec3 p, vec3 halfSize, float round) {
  const vec3 q = abs(p) - halfSize + round;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - round;
}
float shapeSmoothUnion(float a, float b, float k) {
  const float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}

// Group `group` marched along the ray inside its box, at most `steps` steps: the surface met nearer than the hit.
void shapeMarch(int group, vec3 origin, vec3 way, vec3 low, vec3 high, int steps, inout DioramaHit hit, bool bulbs) {
  float enter, leave;
  if (!shapeSpan(origin, way, low, high, enter, leave)) return;
  float t = max(enter, 1e-4);
  leave = min(leave, hit.t);
  for (int i = 0; i < steps && t < leave; ++i) {
    const vec3 p = origin + way * t;
    const float d = sceneShape(group, p);
    if (d < 2.5e-4 + 1e-4 * t) {
      const vec2 e = vec2(1e-3, -1e-3);
      const vec3 normal = normalize(e.xyy * sceneShape(group, p + e.xyy) + e.yyx * sceneShape(group, p + e.yyx) +
                                    e.yxy * sceneShape(group, p + e.yxy) + e.xxx * sceneShape(group, p + e.xxx));
      hit = sceneShapeSurface(group, p, normal, t, bulbs);
      return;
    }
    t += d;
  }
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
