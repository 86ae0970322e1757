// The shapes the paintings' own scenes are traced from, each met along a ray from `o` going `w` (unit length):
// the distance to where the ray enters it, with its outward normal, taken into `hit` when nearer than what it
// holds. Include after paintingDiorama.glsl.

// Takes a surface into the hit when it is nearer.
void sceneTake(inout DioramaHit hit, float t, vec3 normal, vec3 albedo) {
  if (t > 1e-4 && t < hit.t) hit = dioramaSurface(t, normal, albedo);
}

// Where the ray is inside an axis-aligned box: (enter, leave), enter > leave when it misses.
vec2 sceneSpan(vec3 o, vec3 w, vec3 low, vec3 high) {
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  return vec2(max(max(near.x, near.y), near.z), min(min(far.x, far.y), far.z));
}
bool sceneCrosses(vec3 o, vec3 w, vec3 low, vec3 high, float before) {
  const vec2 span = sceneSpan(o, w, low, high);
  return span.x < span.y && span.y > 0.0 && span.x < before;
}

// An axis-aligned box; the colour is the caller's once it knows the box was nearest.
bool sceneBox(vec3 o, vec3 w, vec3 low, vec3 high, inout DioramaHit hit, vec3 albedo) {
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  if (enter <= 1e-4 || enter >= leave || enter >= hit.t) return false;
  hit = dioramaSurface(enter, -sign(w) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz), albedo);
  return true;
}

bool sceneSphere(vec3 o, vec3 w, vec3 centre, float radius, inout DioramaHit hit, vec3 albedo) {
  const vec3 oc = o - centre;
  const float b = dot(oc, w), c = dot(oc, oc) - radius * radius, d = b * b - c;
  if (d < 0.0) return false;
  const float t = -b - sqrt(d);
  if (t <= 1e-4 || t >= hit.t) return false;
  hit = dioramaSurface(t, (oc + w * t) / radius, albedo);
  return true;
}

// A standing cylinder from `base` up `height`, with its top cap.
bool sceneColumn(vec3 o, vec3 w, vec3 base, float radius, float height, inout DioramaHit hit, vec3 albedo) {
  const vec2 oc = o.xz - base.xz;
  const float a = dot(w.xz, w.xz), b = dot(oc, w.xz), c = dot(oc, oc) - radius * radius;
  bool met = false;
  if (a > 1e-8) {
    const float d = b * b - a * c;
    if (d >= 0.0) {
      const float t = (-b - sqrt(d)) / a, y = o.y + w.y * t - base.y;
      if (t > 1e-4 && t < hit.t && y >= 0.0 && y <= height) {
        hit = dioramaSurface(t, vec3((oc + w.xz * t) / radius, 0.0).xzy, albedo);
        met = true;
      }
    }
  }
  if (abs(w.y) > 1e-6) {
    const float t = (base.y + height - o.y) / w.y;
    const vec2 at = oc + w.xz * t;
    if (w.y < 0.0 && t > 1e-4 && t < hit.t && dot(at, at) <= radius * radius) {
      hit = dioramaSurface(t, vec3(0.0, 1.0, 0.0), albedo);
      met = true;
    }
  }
  return met;
}

// A standing cone from its round base at `base` up to its point `height` above.
bool sceneCone(vec3 o, vec3 w, vec3 base, float radius, float height, inout DioramaHit hit, vec3 albedo) {
  const vec3 apex = base + vec3(0.0, height, 0.0);
  const float k = radius / height, k2 = k * k;
  const vec3 co = o - apex;
  const float a = w.x * w.x + w.z * w.z - k2 * w.y * w.y;
  const float b = co.x * w.x + co.z * w.z - k2 * co.y * w.y;
  const float c = co.x * co.x + co.z * co.z - k2 * co.y * co.y;
  const float d = b * b - a * c;
  if (d < 0.0 || abs(a) < 1e-7) return false;
  const float root = sqrt(d);
  float t = (-b - root) / a, y = co.y + w.y * t;
  if (t <= 1e-4 || y > 0.0 || y < -height) {
    t = (-b + root) / a;
    y = co.y + w.y * t;
    if (t <= 1e-4 || y > 0.0 || y < -height) return false;
  }
  if (t >= hit.t) return false;
  const vec3 p = co + w * t;
  hit = dioramaSurface(t, normalize(vec3(p.x, -k2 * p.y, p.z)), albedo);
  return true;
}

// The distance to a level surface at `height` seen from above; none from below.
float sceneLevel(vec3 o, vec3 w, float height) {
  if (w.y >= -1e-6 || o.y <= height) return dioramaNoHit;
  return (height - o.y) / w.y;
}

// Smooth value noise of a point, 0..1, from the tracer's hash.
float sceneNoise(vec3 p) {
  const vec3 cell = floor(p), f = p - cell, s = f * f * (3.0 - 2.0 * f);
  const ivec3 c = ivec3(cell);
  float corners[8];
  for (int k = 0; k < 8; ++k) {
    const ivec3 at = c + ivec3(k & 1, (k >> 1) & 1, k >> 2);
    corners[k] = float(dioramaHash(uint(at.x) * 73856093u ^ uint(at.y) * 19349663u ^ uint(at.z) * 83492791u) >> 8) /
                 16777216.0;
  }
  return mix(mix(mix(corners[0], corners[1], s.x), mix(corners[2], corners[3], s.x), s.y),
             mix(mix(corners[4], corners[5], s.x), mix(corners[6], corners[7], s.x), s.y), s.z);
}
float sceneRipple(vec3 p) { return 0.5 * sceneNoise(p) + 0.3 * sceneNoise(p * 2.13) + 0.2 * sceneNoise(p * 4.37); }

// A framing thing's place and size as the block holds them: place.w is 1 when shown, size is width, height, depth.
vec4 scenePlace(int thing) { return row(15 + thing); }
vec3 sceneSize(int thing) { return row(39 + thing).xyz; }
