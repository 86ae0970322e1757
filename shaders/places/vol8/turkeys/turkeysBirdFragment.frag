#version 460
// A wild turkey found along the view ray: its body, tail, neck, head, beak, wattle, beard and legs are ellipsoids
// and capsules placed from the bird's pose, met exactly by the ray in the bird's own frame (forward, up, lateral;
// units of its size). The feathers are bronze with dark scalloped tips, the tail barred and buff-edged; a tom in
// display fans his tail and puffs up. The low sun ahead backlights the flock: shadowed flanks with bright rims.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 16
#include "turkeysScene.glsl"

layout(location = 0) in vec2 screenPoint;
layout(location = 1) flat in int birdRecord;
layout(location = 0) out vec4 colour;

const float kMiss = 1e9;
// The materials.
const int kFeathers = 0;
const int kTail = 1;
const int kSkin = 2;
const int kBeak = 3;
const int kWattle = 4;
const int kLegs = 5;
const int kBeard = 6;

struct Hit {
  float t;
  vec3 normal;
  int material;
};

// The ray meets an ellipsoid of these radii round `centre`.
void ellipsoid(vec3 ro, vec3 rd, vec3 centre, vec3 radii, int material, inout Hit hit) {
  const vec3 o = (ro - centre) / radii;
  const vec3 d = rd / radii;
  const float a = dot(d, d), b = dot(o, d), c = dot(o, o) - 1.0;
  const float h = b * b - a * c;
  if (h < 0.0) return;
  const float t = (-b - sqrt(h)) / a;
  if (t <= 0.0 || t >= hit.t) return;
  hit.t = t;
  hit.normal = normalize((ro + rd * t - centre) / (radii * radii));
  hit.material = material;
}

// The ray meets a capsule of radius r from a to b.
void capsule(vec3 ro, vec3 rd, vec3 a, vec3 b, float r, int material, inout Hit hit) {
  const vec3 ba = b - a, oa = ro - a;
  const float baba = dot(ba, ba), bard = dot(ba, rd), baoa = dot(ba, oa), rdoa = dot(rd, oa), oaoa = dot(oa, oa);
  float qa = baba - bard * bard, qb = baba * rdoa - baoa * bard, qc = baba * oaoa - baoa * baoa - r * r * baba;
  float h = qb * qb - qa * qc;
  if (h < 0.0) return;
  float t = (-qb - sqrt(h)) / qa;
  const float y = baoa + t * bard;
  if (y <= 0.0 || y >= baba) {
    const vec3 oc = y <= 0.0 ? oa : ro - b;
    qb = dot(rd, oc);
    qc = dot(oc, oc) - r * r;
    h = qb * qb - qc;
    if (h < 0.0) return;
    t = -qb - sqrt(h);
  }
  if (t <= 0.0 || t >= hit.t) return;
  hit.t = t;
  const vec3 p = ro + rd * t;
  const vec3 pa = p - a;
  hit.normal = normalize(pa - ba * clamp(dot(pa, ba) / baba, 0.0, 1.0));
  hit.material = material;
}

vec3 recordVector(int index) { return word3(birdRecord + index); }

vec3 feathers(vec3 p, vec3 n, vec3 rd, float random) {
  // Overlapping rows of feathers: each dark at its root, a band of copper sheen turning green with the angle of
  // view, and a black tip.
  vec2 q = vec2(p.x * 13.0 + 2.0 * p.z, -p.y * 15.0);
  q.x += 0.5 * mod(floor(q.y), 2.0);
  const vec2 f = fract(q) - 0.5;
  const float along = f.y + 0.9 * f.x * f.x;
  const float band = smoothstep(-0.1, 0.15, along) * (1.0 - smoothstep(0.22, 0.34, along));
  const float tip = smoothstep(0.3, 0.4, along);
  const float facing = abs(dot(n, rd));
  const vec3 root = mix(vec3(0.07, 0.05, 0.03), vec3(0.1, 0.07, 0.04), random);
  const vec3 sheen = mix(vec3(0.05, 0.13, 0.07), vec3(0.3, 0.16, 0.06), facing);
  vec3 colour = mix(root, sheen, 0.7 * band);
  colour = mix(colour, vec3(0.02, 0.015, 0.01), 0.85 * tip);
  // The folded wing's barred primaries, grey and black, along the lower flank toward the tail.
  const float wing = smoothstep(0.4, 0.36, p.y) * smoothstep(0.3, 0.36, p.y) * smoothstep(0.14, 0.18, abs(p.z)) *
                     smoothstep(0.1, -0.1, p.x);
  const float bars = step(0.6, fract(p.x * 16.0 - 3.0 * p.y));
  return mix(colour, mix(vec3(0.03, 0.025, 0.02), vec3(0.45, 0.43, 0.4), bars), 0.6 * wing);
}

vec3 tailColour(vec3 p, vec3 centre) {
  const float reach = length(p.yz - centre.yz);
  const float bars = step(0.5, fract(reach * 16.0));
  vec3 colour = mix(vec3(0.2, 0.12, 0.06), vec3(0.06, 0.04, 0.025), 0.7 * bars);
  // The buff band along the fan's rim.
  return mix(colour, vec3(0.62, 0.48, 0.3), smoothstep(0.36, 0.42, reach));
}

void main() {
  const float x = word(birdRecord), size = word(birdRecord + 1), z = word(birdRecord + 2);
  const float heading = word(birdRecord + 3);
  const float tom = word(birdRecord + 11);
  const float display = word(birdRecord + 15);
  const float random = word(birdRecord + 19);
  const float bob = word(birdRecord + 33);
  const vec3 head = recordVector(8);
  const vec3 neckBase = recordVector(12);
  const vec3 beak = recordVector(16);

  // The view ray in the bird's frame: x forward, y up, z lateral, in units of its size.
  const vec3 world = viewRay(screenPoint);
  const float c = cos(heading), s = sin(heading);
  const vec3 fromBird = eyePoint() - vec3(x, 0.0, z);
  const vec3 ro = vec3(c * fromBird.x + s * fromBird.z, fromBird.y, -s * fromBird.x + c * fromBird.z) / size;
  const vec3 rd = normalize(vec3(c * world.x + s * world.z, world.y, -s * world.x + c * world.z));
  const vec3 sun = normalize(vec3(c * sunDirection().x + s * sunDirection().z, sunDirection().y,
                                  -s * sunDirection().x + c * sunDirection().z));

  Hit hit = Hit(kMiss, vec3(0.0, 1.0, 0.0), -1);
  const float puff = 1.0 + 0.14 * display;
  const vec3 bodyCentre = vec3(-0.03, 0.48 + bob, 0.0);
  const vec3 bodyRadii = mix(vec3(0.37, 0.25, 0.21), vec3(0.42, 0.28, 0.24), tom) * puff;
  ellipsoid(ro, rd, bodyCentre, bodyRadii, kFeathers, hit);
  ellipsoid(ro, rd, bodyCentre + vec3(0.2, 0.05, 0.0), bodyRadii * vec3(0.55, 0.8, 0.88), kFeathers, hit);
  // The tail: carried low behind, or raised into a fan facing forward when a tom displays.
  const vec3 tailCentre = mix(vec3(-0.42, 0.42 + bob, 0.0), vec3(-0.34, 0.7 + bob, 0.0), display);
  const vec3 tailRadii = mix(vec3(0.17, 0.1, 0.12), vec3(0.09, 0.46, 0.55), display);
  ellipsoid(ro, rd, tailCentre, tailRadii, kTail, hit);
  const float neckRadius = mix(0.045, 0.055, tom);
  capsule(ro, rd, neckBase + vec3(0.0, bob, 0.0), head, neckRadius, kFeathers, hit);
  ellipsoid(ro, rd, head, vec3(0.07, 0.06, 0.05), kSkin, hit);
  capsule(ro, rd, head + 0.04 * beak, head + 0.1 * beak, 0.014, kBeak, hit);
  if (tom > 0.5) {
    ellipsoid(ro, rd, head - vec3(0.0, 0.07, 0.0) + 0.02 * beak, vec3(0.03, 0.045, 0.025), kWattle, hit);
    capsule(ro, rd, bodyCentre + vec3(0.3, 0.1, 0.0), bodyCentre + vec3(0.34, -0.08, 0.0), 0.018, kBeard, hit);
  }
  for (int foot = 0; foot < 2; ++foot) {
    const float lift = word(birdRecord + 20 + foot);
    const float forward = word(birdRecord + 22 + foot);
    const float lateral = word(birdRecord + 24 + foot);
    const float yaw = word(birdRecord + 26 + foot);
    const vec3 hip = vec3(0.0, 0.36 + bob, sign(lateral + 1e-4) * 0.08);
    const vec3 heel = vec3(forward, lift + 0.02, lateral);
    capsule(ro, rd, hip, heel, 0.024, kLegs, hit);
    capsule(ro, rd, heel, heel + vec3(0.1 * cos(yaw), -0.015, 0.1 * sin(yaw)), 0.011, kLegs, hit);
  }

  if (hit.t == kMiss) {
    // A soft shadow where the bird stands, cast long toward the camera by the low sun.
    const float t = -ro.y / min(rd.y, -1e-4);
    if (rd.y >= 0.0 || t <= 0.0) discard;
    const vec2 g = ro.xz + rd.xz * t;
    const vec2 away = -normalize(sun.xz);
    const float along = dot(g, away), across = dot(g, vec2(-away.y, away.x));
    const float shadow = exp(-pow(across / 0.22, 2.0)) * smoothstep(-0.35, 0.0, along) * exp(-max(along, 0.0) / 1.2);
    if (shadow < 0.01) discard;
    // Premultiplied, as the blending expects.
    colour = vec4(vec3(0.03, 0.035, 0.06) * 0.5 * shadow, 0.5 * shadow);
    return;
  }

  const vec3 p = ro + rd * hit.t;
  const vec3 n = hit.normal;
  vec3 albedo;
  if (hit.material == kFeathers) albedo = feathers(p, n, rd, random);
  else if (hit.material == kTail) albedo = tailColour(p, tailCentre);
  else if (hit.material == kSkin) albedo = mix(vec3(0.45, 0.5, 0.6), mix(vec3(0.55, 0.62, 0.85), vec3(0.75, 0.12, 0.1), smoothstep(head.y - 0.02, head.y - 0.12, p.y)), tom);
  else if (hit.material == kBeak) albedo = vec3(0.55, 0.48, 0.36);
  else if (hit.material == kWattle) albedo = vec3(0.72, 0.06, 0.06);
  else if (hit.material == kLegs) albedo = vec3(0.55, 0.3, 0.28);
  else albedo = vec3(0.03, 0.03, 0.03);

  // Backlit by the low sun: cold sky light on the near side, the sun's warm rim round the edges.
  const float diffuse = max(dot(n, sun), 0.0);
  const float sky = 0.55 + 0.45 * n.y;
  const float rim = pow(1.0 - abs(dot(n, rd)), 5.0) * (0.4 + 0.8 * max(dot(rd, sun), 0.0));
  // The belly and the legs' tops lie in the body's own shade.
  const float occlusion = mix(0.45, 1.0, smoothstep(0.15, 0.7, p.y));
  vec3 lit = albedo * occlusion * (kSkyLight * sky * 0.7 + kSunLight * diffuse * 1.2) + kSunLight * rim * 0.35;
  lit = withHaze(lit, world, hit.t * size);
  colour = vec4(lit, 1.0);
}
