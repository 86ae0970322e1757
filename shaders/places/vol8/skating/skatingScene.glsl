// The skating pond's still scene at dusk, in metres: the ice on y = 0, y up, z away from the eye, which stands
// 1.85 m above the point (0, 0) and looks along +z tilted down a little. World +x is the picture's left. The pond
// is an oval of ice 52 m across and 72 m deep in a snowy meadow; beyond it a village of seven houses, a big
// fir hung with lights, five lamps and dark firs all round, under the last glow of the sunset.
#ifndef SKATING_SCENE_GLSL
#define SKATING_SCENE_GLSL

const float PI = 3.14159265;
const float kNoHit = 1e9;
const vec3 kEye = vec3(0.0, 1.85, 0.0);
const vec3 kForward = vec3(0.0, -0.055822, 0.998441);
const vec3 kViewUp = vec3(0.0, 0.998441, 0.055822);
const vec3 kViewRight = vec3(-1.0, 0.0, 0.0);

// kind: 0 sky, 1 ice, 2 snow, 3 wall, 4 roof, 5 window, 6 fir, 7 lamp glass, 8 post and trunk, 9 far trees
struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  float kind;
  float group;  // which lamp group lights a glowing surface; on the ice, how frosted it is
};

// The view's half height at unit depth: atan 0.27 down to an aspect of 1.5, wider below.
float viewHalfHeight(float aspect) { return 0.27 / min(1.0, max(0.1, aspect) / 1.5); }

// The way from the eye through a point of the picture, (0, 0) its top left and (1, 1) its bottom right.
vec3 eyeWay(vec2 picture, float aspect) {
  const float v = viewHalfHeight(aspect);
  const float u = (picture.x - 0.5) * 2.0 * v * aspect;
  const float w = (0.5 - picture.y) * 2.0 * v;
  return normalize(kForward + u * kViewRight + w * kViewUp);
}

float skatingHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float skatingNoise(vec2 p) {
  const vec2 i = floor(p), f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(skatingHash(i), skatingHash(i + vec2(1, 0)), u.x),
             mix(skatingHash(i + vec2(0, 1)), skatingHash(i + vec2(1, 1)), u.x), u.y);
}

// The pond's ice: inside this oval the ground is ice.
bool onIce(vec2 xz) {
  const vec2 q = vec2(xz.x / 26.0, (xz.y - 42.0) / 36.0);
  return dot(q, q) < 1.0;
}

// The sky at dusk, brightest and reddest just above the horizon at the azimuth 0.3 (a little to the left).
vec3 duskSky(vec3 way) {
  const float e = asin(clamp(way.y, 0.0, 1.0));
  float d = atan(way.x, way.z) - 0.3;
  if (d > PI) d -= 2.0 * PI;
  if (d < -PI) d += 2.0 * PI;
  const float g1 = exp(-d * d / 0.55), g2 = exp(-d * d / 2.6);
  float t = clamp(pow(e / (PI / 2.0), 0.55), 0.0, 1.0);
  t = t * t * (3.0 - 2.0 * t);
  vec3 c = mix(vec3(0.17, 0.19, 0.25), vec3(0.045, 0.08, 0.175), t);
  c += (1.0 - g2) * exp(-(e - 0.1) * (e - 0.1) / 0.0045) * vec3(0.075, 0.05, 0.06);
  c += 2.1 * g1 * exp(-e / 0.055) * vec3(1.0, 0.5, 0.22);
  c += 0.95 * g1 * exp(-e / 0.17) * vec3(1.0, 0.78, 0.52);
  c += 0.3 * g1 * exp(-e / 0.45) * vec3(0.62, 0.66, 0.68);
  c += 0.3 * g2 * exp(-e / 0.12) * vec3(0.85, 0.55, 0.42);
  return c;
}

// The houses: x, z, width, depth; eave height, ridge height above it, turn, style; glow, lit.
const vec4 kHouseA[7] = vec4[7](vec4(9.5, 93.0, 8.2, 7.0), vec4(-13.4, 91.0, 7.6, 6.6), vec4(-1.8, 97.5, 9.0, 7.5),
                                vec4(21.5, 95.0, 7.0, 6.5), vec4(-25.5, 96.0, 8.0, 7.0), vec4(31.5, 99.0, 7.5, 6.5),
                                vec4(-36.5, 100.5, 7.0, 6.0));
const vec4 kHouseB[7] = vec4[7](vec4(5.0, 3.1, 0.04, 0.0), vec4(4.5, 2.9, -0.06, 1.0), vec4(5.6, 3.3, 0.02, 2.0),
                                vec4(4.8, 3.0, 0.1, 3.0), vec4(5.2, 3.2, -0.12, 0.0), vec4(4.6, 2.8, 0.15, 1.0),
                                vec4(4.2, 2.7, -0.2, 2.0));
const vec2 kHouseC[7] = vec2[7](vec2(0.7, 1.0), vec2(0.6, 1.0), vec2(0.5, 0.0), vec2(0.6, 0.0), vec2(0.5, 0.0),
                                vec2(0.4, 0.0), vec2(0.4, 0.0));
const vec3 kWallColours[4] = vec3[4](vec3(0.42, 0.2, 0.14), vec3(0.55, 0.5, 0.42), vec3(0.3, 0.33, 0.36),
                                     vec3(0.5, 0.36, 0.22));

// The lamps: the big lamp by the pond and four along the village street; their heads glow.
const vec4 kLamps[5] = vec4[5](vec4(-20.6, 3.45, 63.5, 0.0), vec4(19.0, 3.15, 83.5, 1.0), vec4(6.5, 3.15, 84.6, 1.0),
                               vec4(-7.0, 3.15, 84.2, 1.0), vec4(-21.5, 3.15, 82.6, 1.0));
const vec3 kLampLight[2] = vec3[2](vec3(14.0, 9.52, 5.32), vec3(6.0, 3.72, 1.92));

// The firs: base x, z, height, base radius. The first is the big fir with the lights.
const vec4 kFirs[16] = vec4[16](vec4(2.4, 81.6, 8.6, 2.3), vec4(-31.0, 62.0, 9.5, 2.6), vec4(-34.5, 70.0, 11.0, 3.0),
                                vec4(-29.0, 77.5, 8.0, 2.2), vec4(31.5, 58.0, 10.0, 2.8), vec4(35.0, 67.0, 12.0, 3.2),
                                vec4(29.5, 76.0, 8.5, 2.4), vec4(15.0, 104.0, 12.0, 3.0), vec4(-8.0, 106.0, 13.0, 3.3),
                                vec4(26.0, 108.0, 11.0, 2.9), vec4(-19.0, 104.5, 10.5, 2.7), vec4(-42.0, 88.0, 11.0, 3.0),
                                vec4(42.0, 86.0, 10.0, 2.8), vec4(-38.0, 45.0, 9.0, 2.5), vec4(39.0, 40.0, 9.5, 2.6),
                                vec4(4.0, 110.0, 14.0, 3.4));

void takeHit(inout Hit hit, float t, vec3 normal, vec3 albedo, float kind, float group) {
  hit.t = t;
  hit.normal = normal;
  hit.albedo = albedo;
  hit.kind = kind;
  hit.group = group;
}

// A ray against a convex solid given as planes n·p <= d in the house's own frame.
void convexSolid(vec3 o, vec3 w, vec4 planes[6], int count, out float enter, out vec3 normal) {
  float near = -1e9, far = 1e9;
  normal = vec3(0.0, 1.0, 0.0);
  for (int i = 0; i < count; ++i) {
    const float denominator = dot(planes[i].xyz, w), distance = planes[i].w - dot(planes[i].xyz, o);
    if (abs(denominator) < 1e-7) {
      if (distance < 0.0) {
        near = 1e9;
        break;
      }
      continue;
    }
    const float t = distance / denominator;
    if (denominator < 0.0) {
      if (t > near) {
        near = t;
        normal = planes[i].xyz;
      }
    } else {
      far = min(far, t);
    }
  }
  enter = near < far && near > 1e-4 ? near : kNoHit;
}

vec3 turnY(vec3 v, float angle) {
  const float c = cos(angle), s = sin(angle);
  return vec3(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}

void house(int i, vec3 origin, vec3 way, inout Hit hit) {
  const vec4 a = kHouseA[i], b = kHouseB[i];
  // The house's frame: width along its x, depth along its z, turned by its rotation.
  const vec3 o = turnY(origin - vec3(a.x, 0.0, a.y), b.z), w = turnY(way, b.z);
  const float hw = a.z * 0.5, hd = a.w * 0.5;
  vec4 walls[6] = vec4[6](vec4(1, 0, 0, hw), vec4(-1, 0, 0, hw), vec4(0, 0, 1, hd), vec4(0, 0, -1, hd),
                          vec4(0, 1, 0, b.x), vec4(0, -1, 0, 0.0));
  float t;
  vec3 n;
  convexSolid(o, w, walls, 6, t, n);
  if (t < hit.t) {
    const vec3 at = o + w * t;
    const vec3 wall = kWallColours[int(b.w)];
    float kind = 3.0;
    vec3 albedo = wall * (0.85 + 0.3 * skatingNoise(at.xy * vec2(3.0, 9.0)));
    // Windows: two rows on the long faces, lit warm in the lit houses, a few lit in the others.
    const vec2 face = abs(n.z) > 0.5 ? vec2(at.x, at.y) : vec2(at.z, at.y);
    const float across = abs(n.z) > 0.5 ? hw : hd;
    const vec2 cell = vec2(fract((face.x + across) / 1.9), at.y < 2.4 ? (at.y - 0.9) / 1.1 : (at.y - 2.9) / 1.0);
    const float slot = floor((face.x + across) / 1.9) + (at.y < 2.4 ? 0.0 : 17.0) + float(i) * 31.0;
    if (cell.x > 0.3 && cell.x < 0.7 && cell.y > 0.0 && cell.y < 1.0 && at.y < b.x - 0.5 &&
        abs(face.x) < across - 0.6 && skatingHash(vec2(slot, float(i))) < (kHouseC[i].y > 0.5 ? 0.9 : 0.45)) {
      kind = 5.0;
      albedo = vec3(1.0, 0.62, 0.3) * kHouseC[i].x * (0.7 + 0.6 * skatingHash(vec2(slot, 3.0)));
    }
    takeHit(hit, t, turnY(n, -b.z), albedo, kind, 2.0);
  }
  // The roof: a gable over the width, its ridge along x, overhanging a little, snow on it.
  const float ridge = hd + 0.3, slope = b.y / ridge, eave = b.x - 0.15;
  vec4 roof[6] = vec4[6](vec4(1, 0, 0, hw + 0.3), vec4(-1, 0, 0, hw + 0.3), vec4(0, -1, 0, -eave),
                         normalize(vec4(0.0, 1.0, slope, 0.0)) * 1.0, normalize(vec4(0.0, 1.0, -slope, 0.0)), vec4(0));
  roof[3].w = (eave + b.y) / length(vec2(1.0, slope));
  roof[4].w = (eave + b.y) / length(vec2(1.0, slope));
  convexSolid(o, w, roof, 5, t, n);
  if (t < hit.t) {
    const vec3 at = o + w * t;
    const float snow = n.y > 0.3 ? 0.75 + 0.1 * skatingNoise(at.xz * 4.0) : 0.2;
    takeHit(hit, t, turnY(n, -b.z), vec3(snow, snow, snow * 1.03), 4.0, 0.0);
  }
}

// A fir: three stacked cones, a short trunk below.
void fir(vec4 f, vec3 o, vec3 w, inout Hit hit) {
  const vec3 base = vec3(f.x, 0.0, f.y);
  // Bound: a vertical cylinder around the tree.
  const vec3 rel = o - base;
  const float a = dot(w.xz, w.xz), b = dot(rel.xz, w.xz), c = dot(rel.xz, rel.xz) - f.w * f.w;
  const float disc = b * b - a * c;
  if (disc < 0.0) return;
  const float tIn = (-b - sqrt(disc)) / a;
  if (tIn > hit.t) return;
  [[dont_unroll]] for (int k = 0; k < 3; ++k) {
    const float bottom = f.z * (0.12 + 0.26 * float(k)), top = f.z * (0.5 + 0.25 * float(k));
    const float radius = f.w * (1.0 - 0.28 * float(k));
    // Cone with apex at (0, top, 0) widening to `radius` at `bottom`: x² + z² = (k (top - y))².
    const float slope = radius / (top - bottom);
    const vec3 p = rel - vec3(0.0, top, 0.0);
    const float s2 = slope * slope;
    const float qa = a - s2 * w.y * w.y, qb = b - s2 * p.y * w.y, qc = dot(p.xz, p.xz) - s2 * p.y * p.y;
    const float qd = qb * qb - qa * qc;
    if (qd < 0.0) continue;
    const float r = sqrt(qd);
    for (int side = 0; side < 2; ++side) {
      const float t = (-qb + (side == 0 ? -r : r)) / qa;
      if (t < 1e-4 || t >= hit.t) continue;
      const vec3 at = p + w * t;
      if (at.y > 0.0 || at.y < bottom - top) continue;
      const vec3 n = normalize(vec3(at.x, length(at.xz) * slope, at.z));
      const float needles = 0.7 + 0.6 * skatingNoise(vec2(atan(at.x, at.z) * 6.0, at.y * 5.0));
      const float snowy = smoothstep(0.55, 0.8, n.y + 0.25 * skatingNoise(at.xz * 3.0 + at.y));
      takeHit(hit, t, n, mix(vec3(0.025, 0.055, 0.035) * needles, vec3(0.7, 0.72, 0.75), snowy * 0.6), 6.0, 0.0);
      break;
    }
  }
}

void lampHeads(vec3 o, vec3 w, inout Hit hit) {
  [[dont_unroll]] for (int i = 0; i < 5; ++i) {
    const vec3 centre = kLamps[i].xyz;
    const float radius = i == 0 ? 0.22 : 0.17;
    const vec3 rel = o - centre;
    const float b = dot(rel, w), c = dot(rel, rel) - radius * radius, d = b * b - c;
    if (d > 0.0) {
      const float t = -b - sqrt(d);
      if (t > 1e-4 && t < hit.t) takeHit(hit, t, normalize(rel + w * t), vec3(1.0), 7.0, kLamps[i].w);
    }
    // The post below the head.
    const vec2 q = o.xz - centre.xz;
    const float a2 = dot(w.xz, w.xz), b2 = dot(q, w.xz), c2 = dot(q, q) - 0.05 * 0.05, d2 = b2 * b2 - a2 * c2;
    if (d2 > 0.0 && a2 > 1e-8) {
      const float t = (-b2 - sqrt(d2)) / a2;
      const float y = o.y + w.y * t;
      if (t > 1e-4 && t < hit.t && y > 0.0 && y < centre.y - radius) {
        takeHit(hit, t, normalize(vec3(q + w.xz * t, 0.0).xzy), vec3(0.03), 8.0, 0.0);
      }
    }
  }
}

// The far edge: a wall of dark forest on low hills all round, far away.
void farTrees(vec3 o, vec3 w, inout Hit hit) {
  const float a = dot(w.xz, w.xz), b = dot(o.xz - vec2(0.0, 60.0), w.xz);
  const float c = dot(o.xz - vec2(0.0, 60.0), o.xz - vec2(0.0, 60.0)) - 150.0 * 150.0;
  const float d = b * b - a * c;
  if (d < 0.0 || a < 1e-8) return;
  const float t = (-b + sqrt(d)) / a;
  if (t >= hit.t) return;
  const vec3 at = o + w * t;
  const float bearing = atan(at.x, at.z - 60.0);
  // Low hills, and on them the tips of firs of every height, two rows deep.
  const float hill = 4.0 + 5.0 * skatingNoise(vec2(bearing * 5.0, 1.0));
  float height = hill;
  [[dont_unroll]] for (int row = 0; row < 2; ++row) {
    const float cell = bearing * (110.0 + 50.0 * float(row)) + 0.37 * float(row);
    const float tree = floor(cell), across = fract(cell);
    const float tall = 3.0 + 3.5 * skatingHash(vec2(tree, float(row) + 5.0));
    const float middle = 0.35 + 0.3 * skatingHash(vec2(tree, float(row) + 9.0));
    height = max(height, hill + tall * max(0.0, 1.0 - abs(across - middle) * 1.6) - 1.0 * float(row));
  }
  if (at.y < height) takeHit(hit, t, normalize(vec3(-w.x, 0.3, -w.z)), vec3(0.02, 0.035, 0.03), 9.0, 0.0);
}

Hit traceScene(vec3 o, vec3 w) {
  Hit hit;
  takeHit(hit, kNoHit, vec3(0.0), vec3(0.0), 0.0, 0.0);
  if (w.y < -1e-5) {
    const float t = -o.y / w.y;
    const vec2 xz = o.xz + w.xz * t;
    if (onIce(xz)) {
      // Clear black ice in places, grey frosted patches in others, where the ice took the snow.
      const float frost = smoothstep(0.35, 0.75, skatingNoise(xz * 0.22) * 0.7 + skatingNoise(xz * 1.7) * 0.3);
      takeHit(hit, t, vec3(0.0, 1.0, 0.0), mix(vec3(0.12, 0.15, 0.19), vec3(0.42, 0.45, 0.5), frost), 1.0, frost);
    } else {
      const float drift = skatingNoise(xz * 0.35) * 0.6 + skatingNoise(xz * 2.1) * 0.25;
      const vec3 n = normalize(vec3(skatingNoise(xz * 1.3) - 0.5, 4.0, skatingNoise(xz * 1.3 + 7.0) - 0.5));
      takeHit(hit, t, n, vec3(0.72, 0.74, 0.78) * (0.85 + 0.2 * drift), 2.0, 0.0);
    }
  }
  // Houses and trees stand beyond z = 30; a way that never gets there is spared the tests.
  if (o.z > 20.0 || w.z > 0.0) {
    [[dont_unroll]] for (int i = 0; i < 7; ++i) house(i, o, w, hit);
    [[dont_unroll]] for (int i = 0; i < 16; ++i) fir(kFirs[i], o, w, hit);
    lampHeads(o, w, hit);
    farTrees(o, w, hit);
  }
  return hit;
}

#endif
