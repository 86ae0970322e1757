#version 460
#extension GL_GOOGLE_include_directive : require
// The suitcases on the floor's lanes, walking by themselves after travellers nobody sees: each case is met in
// its own coordinates through the inverse of its placement (the buffer's lane index narrows the search to the
// cases near where the line crosses each lane), shaded in its look's colour with ribs, corners, wheels and a
// handle; a few are led on a leash, a strap from a hand loop to a clip. The floor darkens softly under each case.
#include "terminalLive.glsl"

const float kLaneAcross = 10.2132437;  // 11 / sqrt(1.16): lane value L lies at z = L - this

const vec3 kLooks[8] = vec3[8](vec3(0.03, 0.03, 0.035), vec3(0.05, 0.09, 0.22), vec3(0.55, 0.06, 0.07),
                               vec3(0.6, 0.62, 0.64), vec3(0.04, 0.32, 0.34), vec3(0.7, 0.5, 0.1),
                               vec3(0.22, 0.28, 0.12), vec3(0.75, 0.35, 0.45));

struct Met {
  float t;
  vec3 normal;  // on the plan
  vec3 colour;
  float kind;
};

vec3 planPoint(vec4 r0, vec4 r1, vec4 r2, vec3 p) { return vec3(dot(r0.xyz, p) + r0.w, dot(r1.xyz, p) + r1.w, dot(r2.xyz, p) + r2.w); }
vec3 planWay(vec4 r0, vec4 r1, vec4 r2, vec3 w) { return vec3(dot(r0.xyz, w), dot(r1.xyz, w), dot(r2.xyz, w)); }

// A box in the case's own coordinates: the entry distance and the face's own normal, or none.
float boxIn(vec3 o, vec3 w, vec3 low, vec3 high, out vec3 normal) {
  const vec3 inverse = 1.0 / w;
  const vec3 t0 = (low - o) * inverse, t1 = (high - o) * inverse;
  const vec3 near = min(t0, t1), far = max(t0, t1);
  const float enter = max(max(near.x, near.y), near.z), leave = min(min(far.x, far.y), far.z);
  normal = -sign(w) * step(near.yzx, near.xyz) * step(near.zxy, near.xyz);
  return enter > 0.0 && enter < leave ? enter : kNoHit;
}

// One case: a body with rounded-looking corners, two wheels, and a handle (tall: raised on rods; carried: a loop).
void meetCase(int k, vec3 o, vec3 w, inout Met met) {
  const int at = 11 + 4 * k;
  const vec4 r0 = cases.rows[at], r1 = cases.rows[at + 1], r2 = cases.rows[at + 2], extra = cases.rows[at + 3];
  const vec3 lo = planPoint(r0, r1, r2, o), lw = planWay(r0, r1, r2, w);
  const bool tall = mod(extra.w, 2.0) > 0.5, carried = extra.w > 1.5;
  vec3 n;
  float best = met.t;
  vec3 bestNormal = vec3(0.0), own = vec3(0.0);
  float part = 0.0;
  const float top = carried ? 0.58 : 0.72;
  float t = boxIn(lo, lw, vec3(-0.22, 0.07, -0.13), vec3(0.22, top, 0.13), n);
  if (t < best) { best = t; bestNormal = n; part = 1.0; }
  for (int side = -1; side <= 1; side += 2) {
    t = boxIn(lo, lw, vec3(0.15 * float(side) - 0.04, -0.002, -0.1), vec3(0.15 * float(side) + 0.04, 0.075, 0.1), n);
    if (t < best) { best = t; bestNormal = n; part = 2.0; }
    const float rodTop = tall ? 1.03 : top + 0.08;
    t = boxIn(lo, lw, vec3(0.1 * float(side) - 0.012, top, -0.012), vec3(0.1 * float(side) + 0.012, rodTop, 0.012), n);
    if (t < best) { best = t; bestNormal = n; part = 3.0; }
  }
  const float gripLow = tall ? 1.0 : top + 0.06;
  t = boxIn(lo, lw, vec3(-0.115, gripLow, -0.018), vec3(0.115, gripLow + 0.035, 0.018), n);
  if (t < best) { best = t; bestNormal = n; part = 3.0; }
  if (best >= met.t) return;
  own = lo + lw * best;
  // The placement is a turn and a scale, so the inverse's rows carry its normals back to the plan.
  const vec3 normal = normalize(r0.xyz * bestNormal.x + r1.xyz * bestNormal.y + r2.xyz * bestNormal.z);
  vec3 paint = kLooks[int(clamp(extra.z, 0.0, 7.0))];
  if (part == 1.0) {
    const float rib = smoothstep(0.35, 0.5, abs(fract(own.x * 14.0) - 0.5)) * step(0.5, abs(bestNormal.z));
    const vec3 edge = smoothstep(vec3(0.2, 0.0, 0.11), vec3(0.22, 0.0, 0.13), abs(own));
    const float corner = max(edge.x, edge.z) * step(0.08, own.y) + smoothstep(top - 0.03, top, own.y);
    paint = mix(paint * (1.0 - 0.25 * rib), paint * 0.55 + 0.02, clamp(corner, 0.0, 1.0));
  } else {
    paint = part == 2.0 ? vec3(0.015) : vec3(0.25, 0.26, 0.27);
  }
  met.t = best;
  met.normal = normal;
  met.colour = paint;
  met.kind = 10.0;
}

float capsule(vec3 o, vec3 w, vec3 a, vec3 b, float r) {
  const vec3 ba = b - a, oa = o - a;
  const float baba = dot(ba, ba), bard = dot(ba, w), baoa = dot(ba, oa), rdoa = dot(w, oa), oaoa = dot(oa, oa);
  const float qa = baba - bard * bard, qb = baba * rdoa - baoa * bard, qc = baba * oaoa - baoa * baoa - r * r * baba;
  const float h = qb * qb - qa * qc;
  if (h < 0.0 || qa < 1e-9) return kNoHit;
  const float t = (-qb - sqrt(h)) / qa;
  const float y = baoa + t * bard;
  if (y > 0.0 && y < baba && t > 0.0) return t;
  const vec3 oc = y <= 0.0 ? oa : o - b;
  const float c2 = dot(oc, oc) - r * r, b2 = dot(oc, w);
  const float h2 = b2 * b2 - c2;
  return h2 > 0.0 && -b2 - sqrt(h2) > 0.0 ? -b2 - sqrt(h2) : kNoHit;
}

void meetLeashes(vec3 o, vec3 w, inout Met met) {
  const int leashes = int(cases.rows[10].y);
  for (int l = 0; l < leashes; ++l) {
    const vec4 low = cases.rows[571 + 2 * l], high = cases.rows[572 + 2 * l];
    vec3 n;
    const vec3 centre = (low.xyz + high.xyz) * 0.5, halfSize = (high.xyz - low.xyz) * 0.5;
    if (boxIn(o - centre, w, -halfSize, halfSize, n) >= met.t && any(greaterThan(abs(o - centre), halfSize))) continue;
    for (int s = 0; s < int(high.w); ++s) {
      const int at = 851 + 2 * (int(low.w) + s);
      const vec4 a = cases.rows[at], b = cases.rows[at + 1];
      const float t = capsule(o, w, a.xyz, b.xyz, a.w);
      if (t >= met.t) continue;
      const vec3 p = o + w * t, axis = normalize(b.xyz - a.xyz);
      const vec3 q = a.xyz + axis * clamp(dot(p - a.xyz, axis), 0.0, length(b.xyz - a.xyz));
      met.t = t;
      met.normal = normalize(p - q);
      met.colour = b.w > 30.0 ? vec3(0.42, 0.08, 0.05) : vec3(0.7, 0.68, 0.62);
      met.kind = 11.0;
    }
  }
}

void main() {
  const vec4 below = subpassLoad(lightAndDistance), facing = subpassLoad(facingAndKind);
  const float cover = subpassLoad(waterCover).r;
  if (partLeftOut(0)) {
    passThrough(below, facing, cover);
    return;
  }
  const vec3 way = terminalEye();
  const vec3 o = terminalToPlan(kEye), w = terminalToPlan(way);
  Met met;
  met.t = below.w;
  met.kind = 0.0;
  // Each lane is the hall's line z = L - 10.21 along x, where x is the position along it.
  float shade = 1.0;
  const vec3 floorAt = kEye + way * below.w;
  for (int lane = 0; lane < 10; ++lane) {
    const vec4 index = cases.rows[lane];
    if (index.y < 0.5) continue;
    const float z = index.z - kLaneAcross;
    const float tz = abs(way.z) > 1e-6 ? (z - kEye.z) / way.z : -1.0;
    const float slack = 0.2 * abs(way.x) / max(abs(way.z), 1e-3);
    const float cross = kEye.x + way.x * tz;
    const bool crosses = tz > 0.0 && kEye.y + way.y * tz < 1.2 && tz < met.t + 1.0;
    const bool underfoot = facing.w == 1.0 && abs(floorAt.z - z) < 0.6;
    if (!crosses && !underfoot) continue;
    for (int k = int(index.x); k < int(index.x + index.y); ++k) {
      const vec4 extra = cases.rows[11 + 4 * k + 3];
      if (crosses && abs(extra.x - cross) < extra.y + slack + 0.3) meetCase(k, o, w, met);
      if (underfoot) {
        const vec2 off = vec2(floorAt.x - extra.x, floorAt.z - z) / vec2(0.36, 0.24);
        shade *= 1.0 - 0.55 * exp(-dot(off, off) * 1.5);
      }
    }
  }
  if (!partLeftOut(1)) meetLeashes(o, w, met);
  if (met.kind == 0.0) {
    passThrough(vec4(below.rgb * shade, below.w), facing, cover);
    return;
  }
  const vec3 hallNormal = terminalToHall(met.normal);
  const vec3 sky = vec3(0.9, 0.95, 1.05) * (0.55 + 0.45 * max(hallNormal.y, 0.0));
  const vec3 around = probeLight(hallNormal) * 0.8 + sky * 0.35;
  const vec3 sheen = probeLight(reflect(way, hallNormal)) * (0.06 + 0.3 * pow(1.0 - abs(dot(way, hallNormal)), 4.0));
  const vec3 light = met.colour * around + sheen;
  passThrough(vec4(light, met.t), vec4(hallNormal, met.kind), cover);
}
