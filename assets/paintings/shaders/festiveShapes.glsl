// The festive scenes' shapes as met for their tables of materials: each test keeps the nearest surface met in a
// `FestiveNear` (its distance, its normal, a material number and the point in the shape's own frame), so that a
// scene colours only the one surface it finally meets; and the textures the festive surfaces share. Included after
// paintingShapes.glsl, whose exact shapes these are, with the convex solids cut by planes and the cones that taper
// to a smaller top.

struct FestiveNear {
  float t;
  vec3 normal;
  int material;
  vec3 at;  // the point met, in the frame the shape was given in
};

FestiveNear festiveNone() { return FestiveNear(dioramaNoHit, vec3(0.0, 1.0, 0.0), 0, vec3(0.0)); }

// A convex solid as the planes that bound it: what of the ray lies inside all of them.
struct FestiveSpan {
  float enter;
  float leave;
  vec3 normal;
};

FestiveSpan festiveSpan() { return FestiveSpan(-1e9, 1e9, vec3(0.0)); }

// Keeps the part of the ray on the inner side of the plane dot(n, p) <= d.
void festiveCut(inout FestiveSpan s, vec3 o, vec3 w, vec3 n, float d) {
  const float facing = dot(n, w), gap = d - dot(n, o);
  if (abs(facing) < 1e-9) {
    if (gap < 0.0) s.leave = -1e9;
    return;
  }
  const float t = gap / facing;
  if (facing < 0.0) {
    if (t > s.enter) {
      s.enter = t;
      s.normal = n;
    }
  } else {
    s.leave = min(s.leave, t);
  }
}

void festiveCutBox(inout FestiveSpan s, vec3 o, vec3 w, vec3 low, vec3 high) {
  festiveCut(s, o, w, vec3(1, 0, 0), high.x);
  festiveCut(s, o, w, vec3(-1, 0, 0), -low.x);
  festiveCut(s, o, w, vec3(0, 1, 0), high.y);
  festiveCut(s, o, w, vec3(0, -1, 0), -low.y);
  festiveCut(s, o, w, vec3(0, 0, 1), high.z);
  festiveCut(s, o, w, vec3(0, 0, -1), -low.z);
}

// Takes the solid's near face when it lies ahead of the ray and nearer than what was met before.
bool festiveTake(FestiveSpan s, vec3 o, vec3 w, int material, inout FestiveNear near) {
  if (s.enter < s.leave && s.enter > 1e-4 && s.enter < near.t) {
    near = FestiveNear(s.enter, s.normal, material, o + w * s.enter);
    return true;
  }
  return false;
}

bool festiveBox(vec3 o, vec3 w, vec3 low, vec3 high, int material, inout FestiveNear near) {
  DioramaHit hit = dioramaSurface(near.t, near.normal, vec3(0.0));
  if (!shapeBox(o, w, low, high, hit)) return false;
  near = FestiveNear(hit.t, hit.normal, material, o + w * hit.t);
  return true;
}

// A roof: the box from low to high whose top is a ridge along x, sloping down to the long sides (z).
bool festiveRoof(vec3 o, vec3 w, vec3 low, vec3 high, int material, inout FestiveNear near) {
  FestiveSpan s = festiveSpan();
  festiveCutBox(s, o, w, low, high);
  const float half_ = 0.5 * (high.z - low.z), rise = high.y - low.y, mid = 0.5 * (high.z + low.z);
  const vec3 front = normalize(vec3(0.0, half_, rise)), back = normalize(vec3(0.0, half_, -rise));
  festiveCut(s, o, w, front, dot(front, vec3(0.0, high.y, mid)));
  festiveCut(s, o, w, back, dot(back, vec3(0.0, high.y, mid)));
  return festiveTake(s, o, w, material, near);
}

bool festiveSphere(vec3 o, vec3 w, vec3 centre, float radius, int material, inout FestiveNear near) {
  DioramaHit hit = dioramaSurface(near.t, near.normal, vec3(0.0));
  if (!shapeSphere(o, w, centre, radius, hit)) return false;
  near = FestiveNear(hit.t, hit.normal, material, o + w * hit.t);
  return true;
}

// An upright cylinder standing on `foot`, with its caps.
bool festiveCylinder(vec3 o, vec3 w, vec3 foot, float radius, float height, int material, inout FestiveNear near) {
  const vec3 q = o - foot;
  const float a = dot(w.xz, w.xz), b = dot(q.xz, w.xz), c = dot(q.xz, q.xz) - radius * radius;
  float enter = -1e9, leave = 1e9;
  vec3 n = vec3(0.0);
  if (a > 1e-12) {
    const float d = b * b - a * c;
    if (d < 0.0) return false;
    const float root = sqrt(d);
    enter = (-b - root) / a, leave = (-b + root) / a;
    n = vec3(q.x + w.x * enter, 0.0, q.z + w.z * enter) / radius;
  } else if (c > 0.0) {
    return false;
  }
  if (abs(w.y) > 1e-9) {
    const float t0 = -q.y / w.y, t1 = (height - q.y) / w.y;
    const float lo = min(t0, t1), hi = max(t0, t1);
    if (lo > enter) {
      enter = lo;
      n = vec3(0.0, -sign(w.y), 0.0);
    }
    leave = min(leave, hi);
  } else if (q.y < 0.0 || q.y > height) {
    return false;
  }
  if (enter > leave || enter <= 1e-4 || enter >= near.t) return false;
  near = FestiveNear(enter, n, material, o + w * enter);
  return true;
}

// An upright cone from radius `r0` at its foot to `r1` at `height` above it (no caps): the nearer and the
// farther of its two crossings ahead of the ray, each 1e9 when there is none, with their normals.
void festiveConeCrossings(vec3 o, vec3 w, vec3 foot, float r0, float r1, float height, out vec2 ts, out vec3 n0,
                          out vec3 n1) {
  const vec3 q = o - foot;
  const float k = (r1 - r0) / height;
  // (x^2 + z^2) = (r0 + k y)^2
  const float r = r0 + k * q.y;
  const float a = dot(w.xz, w.xz) - k * k * w.y * w.y;
  const float b = dot(q.xz, w.xz) - r * k * w.y;
  const float c = dot(q.xz, q.xz) - r * r;
  ts = vec2(1e9);
  n0 = n1 = vec3(0.0, 1.0, 0.0);
  const float d = b * b - a * c;
  if (d < 0.0 || abs(a) < 1e-12) return;
  const float root = sqrt(d);
  float t[2] = float[2]((-b - root) / a, (-b + root) / a);
  if (t[0] > t[1]) {
    const float s = t[0];
    t[0] = t[1], t[1] = s;
  }
  int found = 0;
  for (int i = 0; i < 2; ++i) {
    const vec3 p = q + w * t[i];
    if (t[i] <= 1e-4 || p.y < 0.0 || p.y > height) continue;
    const float rr = r0 + k * p.y;
    if (rr < 0.0) continue;
    const vec3 n = normalize(vec3(p.x, -rr * k, p.z));
    if (found == 0) {
      ts.x = t[i], n0 = n;
    } else {
      ts.y = t[i], n1 = n;
    }
    ++found;
  }
}

bool festiveCone(vec3 o, vec3 w, vec3 foot, float r0, float r1, float height, int material, inout FestiveNear near) {
  vec2 ts;
  vec3 n0, n1;
  festiveConeCrossings(o, w, foot, r0, r1, height, ts, n0, n1);
  if (ts.x >= near.t) return false;
  near = FestiveNear(ts.x, n0, material, o + w * ts.x);
  return true;
}

// Value noise and its few octaves, for grain, plaster, snow and bark.
float festiveNoise(vec3 p) { return shapeNoise(p, 4096); }
float festiveFbm(vec3 p) { return 0.5 * festiveNoise(p) + 0.3 * festiveNoise(p * 2.3) + 0.2 * festiveNoise(p * 5.1); }
float festiveCell(vec2 p) {
  const uvec2 c = uvec2(ivec2(floor(p)) + 4096);
  return float(dioramaHash(c.x * 1597334677u ^ c.y * 3812015801u) >> 8) / 16777216.0;
}

// Wood along x: rings of grain between two browns.
vec3 festiveWood(vec3 p, vec3 light, vec3 dark) {
  const float grain = fract(8.0 * festiveNoise(p * vec3(2.0, 12.0, 12.0)) + p.y * 9.0);
  return mix(light, dark, 0.35 * smoothstep(0.3, 0.9, grain) + 0.35 * festiveNoise(p * vec3(1.0, 30.0, 30.0)));
}
// Snow: bright with a little blue in its hollows.
vec3 festiveSnow(vec3 p) { return mix(vec3(0.78, 0.82, 0.9), vec3(0.93, 0.94, 0.96), festiveNoise(p * 14.0)); }

// The final hit of a scene from its nearest surface: a plain painted one unless the scene says more.
DioramaHit festiveLit(FestiveNear near, vec3 albedo, vec3 emission, float mirror) {
  return DioramaHit(near.t, near.normal, albedo, 0.0, emission, mirror);
}

// The free lamps' bulbs, met when `bulbs`; a met bulb ends the ray.
DioramaHit festiveWithBulbs(DioramaHit hit, vec3 origin, vec3 way, bool bulbs) {
  if (bulbs) {
    for (int l = 0; l < 3; ++l) dioramaBulb(origin, way, l, hit);
  }
  return hit;
}
