// What the Falls' functions share: its 320-byte block, the drop record, the path a drop follows, the carved rock
// (its signed distance, cut into 13,830 points by the mesh kernel) and the sky.
#include "lowbias32.glsl"

struct CascadeBlock {
  mat4 viewProjection;
  vec3 eye;
  float time;
  float gravity, speed, turn, keep;
  float jet, lipY, lipZ, spray;
  float halfWidth, height, farRun, life;
  vec3 sun;
  float exposure;
  vec3 right;
  float tanHalfFov;
  vec3 up;
  float mistReach;
  vec3 forward;
  float foamShare;
  float fog, sheen, wire, clay;
  uint columns, ranks, newestRank, aliveRanks;
  float isoHalfHeight, aspect, scoreLift, bendEndZ;
  float surge, surgeKeep, runSpeed, runKeep;
  float bandLift, pictureShown, pictureFade, pictureScroll;
  float cyclePhase, previousTime;
  float beatTimes[8];
  float unused0, unused1;
};

// A drop: the lip point it left from and its speed; its birth time, its column's level, where across the lip it
// left (0 to 1) and a spare word.
struct CascadeDrop {
  vec4 lipAndSpeed;
  vec4 birthLevelAcross;
};

// Position and velocity (y, z) of a drop `age` seconds after it left `lip` at `speed`.
struct FallsPoint {
  vec3 position;
  vec2 velocity;
};

FallsPoint fallsPath(vec3 lip, float speed, float age, float gravity, float turn, float keep, float jet) {
  const float g = max(gravity, 0.01);
  const float v = max(speed, 0.01);
  const float a = max(age, 0.0);
  const float R = min(max(lip.y, 0.01) * 0.5, max(turn, 0.002));
  const float T = sqrt(max(lip.y - R, 0.0) * 2.0 / g);
  if (T > a) return FallsPoint(vec3(lip.x, lip.y - 0.5 * g * a * a, lip.z + v * a), vec2(-g * a, v));
  const float U = sqrt(g * T * g * T + v * v);
  const float theta = atan(g * T, v);
  const float B = R / max(1.0 - cos(theta), 0.001);
  const float V2 = max(keep, 0.05) * sqrt(U * U + 2.0 * g * R);
  const float zb = lip.z + v * T + B * sin(theta);
  const float yb = R + B * cos(theta);
  const float Tb = theta * B / max((U + V2) * 0.5, 0.05);
  const float q = v * v * v / g;
  const float tau = a - T;
  if (Tb > tau) {
    const float s = Tb > 0.0 ? tau / Tb : 1.0;
    const float phi = theta * (1.0 - s);
    const float w = U + s * (V2 - U);
    return FallsPoint(vec3(lip.x, s * q / max(V2, 0.05) + yb - B * cos(phi), zb - B * sin(phi)),
                      vec2(-w * sin(phi), w * cos(phi)));
  }
  const float j = max(jet, 0.05);
  const float Q = 1.0 + V2 * (tau - Tb) / j;
  const float w = V2 / Q;
  return FallsPoint(vec3(lip.x, q / max(w, 0.05), zb + j * log(Q)), vec2(0.0, w));
}

float cascadeHash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float cascadeNoise(vec2 p) {
  const vec2 i = floor(p);
  const vec2 f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(cascadeHash(i), cascadeHash(i + vec2(1, 0)), u.x),
             mix(cascadeHash(i + vec2(0, 1)), cascadeHash(i + vec2(1, 1)), u.x), u.y);
}

float cascadeFbm(vec2 p) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < 5; ++i) {
    sum += amplitude * cascadeNoise(p);
    p = p * 2.03 + vec2(17.1, 9.3);
    amplitude *= 0.5;
  }
  return sum;
}

// The sandstone's middle colour, and how its strata shade it, from the darkest bed (0) to the lightest (1).
const vec3 cascadeSandstone = vec3(0.425, 0.30, 0.21);

vec3 cascadeStrataShade(float strata) {
  return mix(vec3(0.30, 0.20, 0.14), vec3(0.55, 0.40, 0.28), strata) / cascadeSandstone;
}

// The rock: a carved mass behind the water, modelled as a signed distance and cut into points by rays from an
// axis under it, 48 by 40 quads wrapped over the mass from the floor in front, over the top, to the floor behind;
// then a floor apron of 35 by 11 quads out to the far run. 13,830 points, three to a triangle.
const uint kRockPoints = 13830u;
const uint kCliffQuads = 48u * 40u;

float cascadeLattice(ivec3 c) {
  return unit24(uint(c.x) * 73856093u ^ uint(c.y) * 19349663u ^ uint(c.z) * 83492791u);
}

float cascadeNoise3(vec3 p) {
  const ivec3 i = ivec3(floor(p));
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  const float a = mix(mix(cascadeLattice(i), cascadeLattice(i + ivec3(1, 0, 0)), f.x),
                      mix(cascadeLattice(i + ivec3(0, 1, 0)), cascadeLattice(i + ivec3(1, 1, 0)), f.x), f.y);
  const float b = mix(mix(cascadeLattice(i + ivec3(0, 0, 1)), cascadeLattice(i + ivec3(1, 0, 1)), f.x),
                      mix(cascadeLattice(i + ivec3(0, 1, 1)), cascadeLattice(i + ivec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}

float cascadeRoundBox(vec3 p, vec3 half_, float radius) {
  const vec3 q = abs(p) - half_ + radius;
  return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0) - radius;
}

// Close to the distance to an ellipsoid near its surface, which is all the cut needs.
float cascadeEllipsoid(vec3 p, vec3 radii) {
  const float k0 = length(p / radii);
  const float k1 = length(p / (radii * radii));
  return k0 * (k0 - 1.0) / max(k1, 1e-6);
}

float cascadeBlend(float a, float b, float k) {
  const float h = max(k - abs(a - b), 0.0) / k;
  return min(a, b) - h * h * k * 0.25;
}

// The rock's signed distance: negative inside. A cliff whose top is the lip's height and whose face stands just
// behind the lip; beside the water's notch a buttress either side, forward of the face and above the lip; beyond
// them shoulders that fall away to the floor, and a crest rising behind. Away from the water the stone is
// weathered into bulges, hollows and bands; behind the water it is only hollowed, most at the foot, so that the
// lip stays where the water leaves it and the sheet falls clear of the face.
float cascadeRockField(vec3 p, float halfWidth, float height) {
  float d = cascadeRoundBox(p - vec3(0.0, 0.5 * height - 1.0, -5.5), vec3(halfWidth + 2.4, 0.5 * height + 1.0, 5.5),
                            0.3);
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0 : 1.0;
    d = cascadeBlend(d, cascadeEllipsoid(p - vec3(side * (halfWidth + 3.6), 0.35 * height, -4.2),
                                         vec3(3.2, 0.75 * height + 0.3, 4.6)), 1.0);
    d = cascadeBlend(d, cascadeEllipsoid(p - vec3(side * (halfWidth + 7.2), -0.6, -5.0),
                                         vec3(4.4, 0.8 * height, 6.2)), 1.8);
  }
  d = cascadeBlend(d, cascadeEllipsoid(p - vec3(-0.6, height - 0.4, -8.0), vec3(halfWidth + 5.0, 0.3 * height + 0.4, 4.5)),
                   2.0);
  const float n = cascadeNoise3(p * 0.3) * 0.62 + cascadeNoise3(p * 0.85 + 7.1) * 0.26 +
                  cascadeNoise3(p * 2.2 + 3.3) * 0.12;
  const float open = smoothstep(halfWidth + 0.3, halfWidth + 1.6, abs(p.x));
  const float band = smoothstep(0.55, 0.85, fract(p.y * 0.42 + 0.6 * n)) * 0.3;
  const float below = smoothstep(height - 0.15, height - 1.2, p.y);
  const float hollow = (0.15 + 0.45 * n + 0.5 * smoothstep(0.35 * height, 0.0, p.y)) * below;
  return d + mix(hollow, 1.8 * (n - 0.45) + band, open);
}

vec3 cascadeRockNormal(vec3 p, float halfWidth, float height) {
  const vec2 k = vec2(1.0, -1.0) * 0.04;
  return normalize(k.xyy * cascadeRockField(p + k.xyy, halfWidth, height) +
                   k.yyx * cascadeRockField(p + k.yyx, halfWidth, height) +
                   k.yxy * cascadeRockField(p + k.yxy, halfWidth, height) +
                   k.xxx * cascadeRockField(p + k.xxx, halfWidth, height));
}

// Where the ray of (u, v) first meets the rock coming in from outside: u across, v from the floor in front (0),
// up the face (most of the rows, where the eye looks), over the top and down to the floor behind (1). A ray that
// meets no rock ends on the axis, under the floor, so the mass tapers into the ground at its ends.
vec3 cliffPoint(vec2 uv, float halfWidth, float height) {
  const float x = mix(-(halfWidth + 12.5), halfWidth + 12.5, uv.x);
  const float angle = uv.y < 0.6 ? mix(-0.08, 1.15, uv.y / 0.6) : mix(1.15, 3.22, (uv.y - 0.6) / 0.4);
  const vec3 axis = vec3(x, -0.6, -6.0);
  const vec3 direction = vec3(0.0, sin(angle), cos(angle));
  float t = 2.0 * height + 8.0;
  for (int k = 0; k < 64 && t > 0.0; ++k) {
    const float d = cascadeRockField(axis + direction * t, halfWidth, height);
    if (d < 0.01) break;
    t -= max(d * 0.7, 0.01);
  }
  t = max(t, 0.0);
  if (t > 0.0) t = max(t + cascadeRockField(axis + direction * t, halfWidth, height) * 0.7, 0.0);
  return axis + direction * t;
}

// The floor runs from behind the rock, so that it shows past the rock's ends, out to the far run.
vec3 floorPoint(vec2 uv, float halfWidth, float farRun) {
  const float x = mix(-(halfWidth + 30.0), halfWidth + 30.0, uv.x);
  const float z = mix(-14.0, farRun, uv.y * uv.y);
  return vec3(x, -0.02, z);
}

vec3 rockSurface(bool cliff, vec2 uv, float halfWidth, float height, float farRun) {
  return cliff ? cliffPoint(uv, halfWidth, height) : floorPoint(uv, halfWidth, farRun);
}

// The rock's point `index`: its position and normal.
void rockPoint(uint index, float halfWidth, float height, float farRun, out vec3 position, out vec3 normal) {
  const uint triangle = index / 3u;
  const uint corner = index % 3u;
  const uint quad = triangle / 2u;
  const bool cliff = quad < kCliffQuads;
  const uint local = cliff ? quad : quad - kCliffQuads;
  const uvec2 cells = cliff ? uvec2(48u, 40u) : uvec2(35u, 11u);
  const uvec2 cell = uvec2(local % cells.x, local / cells.x);
  const uvec2 offsets[6] = uvec2[6](uvec2(0, 0), uvec2(1, 0), uvec2(0, 1), uvec2(0, 1), uvec2(1, 0), uvec2(1, 1));
  const vec2 uv = vec2(cell + offsets[(triangle % 2u) * 3u + corner]) / vec2(cells);
  position = rockSurface(cliff, uv, halfWidth, height, farRun);
  normal = cliff ? cascadeRockNormal(position, halfWidth, height) : vec3(0.0, 1.0, 0.0);
}

// The sky along a direction: night blue overhead, a dusky band at the horizon, the low sun behind the falls.
vec3 cascadeSky(vec3 direction, CascadeBlock block) {
  const float up = clamp(direction.y, -1.0, 1.0);
  vec3 sky = mix(vec3(0.035, 0.045, 0.08), vec3(0.004, 0.008, 0.03), smoothstep(0.0, 0.5, up));
  sky += vec3(0.16, 0.07, 0.035) * exp(-abs(up) * 12.0);
  const float toSun = max(dot(direction, normalize(block.sun)), 0.0);
  sky += vec3(1.0, 0.5, 0.22) * (pow(toSun, 24.0) * 0.18 + pow(toSun, 900.0) * 5.0);
  return sky;
}
