// What the pasture's scene kernels share: the 152-byte scene record at CAMPING_SCENE_BINDING, the camera's ray
// through a pixel, a small random stream, the night (sky, moon, stars, hills) and the still world: the grass, the
// stone ring and the logs of the fire, two bench logs, a tent and a line of fir trees. The fire's light is a
// warm ball above the logs; the cows stand where campingHerd.glsl puts them.
layout(std430, set = 0, binding = CAMPING_SCENE_BINDING) readonly buffer CampingSceneBlock {
  uint width, height, firstRow, sampleIndex, sampleCount;
  float eyeX, eyeY, eyeZ, targetX, targetY, targetZ, fovDegrees;
  uint reserved0, reserved1, reserved2;
  float lightScale;
  vec4 constants;  // moonlight, star density, nearest trees, farthest trees
  float bakeMark;
  float clock;
  uint reserved3, reserved4;
  float poses[14];
} scene;

const vec3 kFireLight = vec3(0.0, 0.28, 0.0);
const vec3 kFireColour = vec3(1.0, 0.55, 0.24);
const float kFirePower = 1.2;
const vec3 kMoonDirection = vec3(-0.30, 0.15, 0.94);
const vec3 kMoonColour = vec3(0.55, 0.66, 1.0);

vec3 sceneEye() { return vec3(scene.eyeX, scene.eyeY, scene.eyeZ); }

vec3 sceneRay(vec2 pixel) {
  const vec3 f = normalize(vec3(scene.targetX, scene.targetY, scene.targetZ) - sceneEye());
  const float k = sqrt(f.x * f.x + f.z * f.z);
  const vec3 right = vec3(f.z, 0.0, -f.x) / k;
  const vec3 up = vec3(-f.y * f.x, k * k, -f.y * f.z) / k;
  const float tanHalf = tan(radians(scene.fovDegrees) * 0.5);
  const float aspect = float(scene.width) / float(scene.height);
  const vec2 ndc = vec2(2.0 * pixel.x / float(scene.width) - 1.0, 1.0 - 2.0 * pixel.y / float(scene.height));
  return normalize(f + ndc.x * aspect * tanHalf * right + ndc.y * tanHalf * up);
}

uint rngState;
uint pcg(uint v) {
  const uint state = v * 747796405u + 2891336453u;
  const uint word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
  return (word >> 22u) ^ word;
}
void seedRandom(uvec2 pixel, uint pass) { rngState = pcg(pixel.x * 9781u + pcg(pixel.y * 6271u + pcg(pass))); }
float random01() {
  rngState = pcg(rngState);
  return float(rngState >> 8) * (1.0 / 16777216.0);
}

#include "valueNoise.glsl"

// The hills' height on the horizon at a direction's heading.
float hillLine(float heading) {
  return 0.035 + 0.03 * valueNoise(vec2(heading * 5.0, 1.7)) + 0.015 * valueNoise(vec2(heading * 17.0, 4.2));
}

vec3 nightSky(vec3 d) {
  const float up = max(d.y, 0.0);
  vec3 sky = mix(vec3(0.010, 0.016, 0.040), vec3(0.0015, 0.0025, 0.009), pow(up, 0.6));
  const float heading = atan(d.x, d.z);
  if (d.y < hillLine(heading)) return vec3(0.0016, 0.0022, 0.0035) + 0.002 * valueNoise(vec2(heading * 60.0, d.y * 90.0));
  // A star is a point at a place of its own inside a cell of the sky, in a few of the cells.
  const vec2 angles = vec2(heading, asin(clamp(d.y, -1.0, 1.0))) * sqrt(scene.constants.y) * 1.4;
  const vec2 cell = floor(angles);
  const float star = hash12(cell);
  const vec2 point = cell + 0.5 + 0.7 * (vec2(hash12(cell + 7.1), hash12(cell + 3.3)) - 0.5);
  const float spot = 1.0 - smoothstep(0.0, 0.05, length(angles - point));
  if (star > 0.9) sky += vec3(0.8, 0.85, 1.0) * spot * pow((star - 0.9) / 0.1, 3.0) * 1.5 * smoothstep(0.02, 0.2, d.y);
  const vec3 moon = normalize(kMoonDirection);
  const float toMoon = dot(d, moon);
  sky += kMoonColour * (smoothstep(0.99985, 0.99992, toMoon) * 3.0 + pow(max(toMoon, 0.0), 200.0) * 0.06 +
                        pow(max(toMoon, 0.0), 12.0) * 0.012);
  return sky;
}

struct Hit {
  float t;
  vec3 normal;
  vec3 albedo;
  int kind;  // 0 nothing, 1 grass, 2 stone, 3 wood, 4 tent, 5 tree, 6 the fire's logs
};

void sphereHit(vec3 ro, vec3 rd, vec3 centre, float radius, vec3 albedo, int kind, inout Hit h) {
  const vec3 o = ro - centre;
  const float b = dot(o, rd), c = dot(o, o) - radius * radius, disc = b * b - c;
  if (disc < 0.0) return;
  const float t = -b - sqrt(disc);
  if (t > 1e-3 && t < h.t) h = Hit(t, normalize(o + t * rd), albedo, kind);
}

// An ellipsoid of the given radii along x, y, z.
void ellipsoidHit(vec3 ro, vec3 rd, vec3 centre, vec3 radii, vec3 albedo, int kind, inout Hit h) {
  const vec3 o = (ro - centre) / radii, d = rd / radii;
  const float a = dot(d, d), b = dot(o, d), c = dot(o, o) - 1.0, disc = b * b - a * c;
  if (disc < 0.0) return;
  const float t = (-b - sqrt(disc)) / a;
  if (t > 1e-3 && t < h.t) h = Hit(t, normalize((o + t * d) / radii), albedo, kind);
}

// A capsule from a to b.
void capsuleHit(vec3 ro, vec3 rd, vec3 a, vec3 b, float radius, vec3 albedo, int kind, inout Hit h) {
  const vec3 ba = b - a, oa = ro - a;
  const float baba = dot(ba, ba), bard = dot(ba, rd), baoa = dot(ba, oa), rdoa = dot(rd, oa), oaoa = dot(oa, oa);
  const float qa = baba - bard * bard, qb = baba * rdoa - baoa * bard, qc = baba * oaoa - baoa * baoa - radius * radius * baba;
  float disc = qb * qb - qa * qc;
  if (disc < 0.0) return;
  float t = (-qb - sqrt(disc)) / qa;
  const float y = baoa + t * bard;
  if (y < 0.0 || y > baba) {
    const vec3 oc = y <= 0.0 ? oa : ro - b;
    const float cb = dot(rd, oc), cc = dot(oc, oc) - radius * radius;
    disc = cb * cb - cc;
    if (disc < 0.0) return;
    t = -cb - sqrt(disc);
  }
  if (t <= 1e-3 || t >= h.t) return;
  const vec3 p = ro + t * rd - a;
  const vec3 n = normalize(p - ba * clamp(dot(p, ba) / baba, 0.0, 1.0));
  h = Hit(t, n, albedo, kind);
}

// A flat triangle.
void triangleHit(vec3 ro, vec3 rd, vec3 a, vec3 b, vec3 c, vec3 albedo, int kind, inout Hit h) {
  const vec3 e1 = b - a, e2 = c - a, p = cross(rd, e2);
  const float det = dot(e1, p);
  if (abs(det) < 1e-8) return;
  const vec3 s = ro - a;
  const float u = dot(s, p) / det;
  const vec3 q = cross(s, e1);
  const float v = dot(rd, q) / det, t = dot(e2, q) / det;
  if (u < 0.0 || v < 0.0 || u + v > 1.0 || t <= 1e-3 || t >= h.t) return;
  vec3 n = normalize(cross(e1, e2));
  h = Hit(t, dot(n, rd) > 0.0 ? -n : n, albedo, kind);
}

// The still world; `withFireLogs` false leaves out the burning logs (they are the light's own source).
Hit traceWorld(vec3 ro, vec3 rd, bool withFireLogs) {
  Hit h = Hit(1e9, vec3(0.0), vec3(0.0), 0);
  if (rd.y < 0.0) {
    const float t = -ro.y / rd.y;
    if (t < 80.0) {
      const vec2 g = (ro + t * rd).xz;
      const float blades = valueNoise(g * 23.0) * 0.5 + valueNoise(g * 3.1) * 0.5;
      const float bare = smoothstep(0.75, 0.45, length(g));
      h = Hit(t, vec3(0, 1, 0), mix(vec3(0.055, 0.085, 0.030) * (0.6 + 0.8 * blades), vec3(0.06, 0.05, 0.04), bare), 1);
    }
  }
  for (int i = 0; i < 11; ++i) {
    const float a = 6.2831853 * (float(i) + 0.3 * hash12(vec2(i, 3.0))) / 11.0;
    const float r = 0.075 + 0.02 * hash12(vec2(i, 7.0));
    sphereHit(ro, rd, vec3(0.44 * sin(a), 0.02, 0.44 * cos(a)), r, vec3(0.10, 0.095, 0.09) * (0.8 + 0.4 * hash12(vec2(i, 1.0))), 2, h);
  }
  if (withFireLogs) {
    capsuleHit(ro, rd, vec3(-0.26, 0.04, -0.12), vec3(0.24, 0.07, 0.16), 0.045, vec3(0.05, 0.035, 0.025), 6, h);
    capsuleHit(ro, rd, vec3(0.20, 0.04, -0.22), vec3(-0.12, 0.09, 0.24), 0.04, vec3(0.05, 0.035, 0.025), 6, h);
    capsuleHit(ro, rd, vec3(-0.05, 0.04, 0.28), vec3(0.02, 0.06, -0.28), 0.035, vec3(0.05, 0.035, 0.025), 6, h);
  }
  capsuleHit(ro, rd, vec3(-1.95, 0.13, -0.55), vec3(-1.55, 0.13, 0.55), 0.13, vec3(0.20, 0.13, 0.08), 3, h);
  capsuleHit(ro, rd, vec3(1.45, 0.12, -0.75), vec3(2.05, 0.12, 0.1), 0.12, vec3(0.19, 0.12, 0.07), 3, h);
  // The tent, an A of canvas whose ridge runs away from the fire.
  const vec3 tentBack = vec3(-2.9, 0.0, 4.4), tentFront = vec3(-2.6, 0.0, 2.6);
  const vec3 ridge = vec3(0.0, 1.25, 0.0), side = vec3(0.85, 0.0, 0.0);
  const vec3 canvas = vec3(0.36, 0.27, 0.16);
  triangleHit(ro, rd, tentFront - side, tentFront + ridge, tentBack + ridge, canvas, 4, h);
  triangleHit(ro, rd, tentFront - side, tentBack + ridge, tentBack - side, canvas, 4, h);
  triangleHit(ro, rd, tentFront + side, tentFront + ridge, tentBack + ridge, canvas, 4, h);
  triangleHit(ro, rd, tentFront + side, tentBack + ridge, tentBack + side, canvas, 4, h);
  triangleHit(ro, rd, tentFront - side, tentFront + side, tentFront + ridge, canvas * 0.8, 4, h);
  // Fir trees between the nearest and farthest distances, each three stacked cones of needles made round.
  // A clearing opens behind the fire, where the moon rises.
  for (int i = 0; i < 14; ++i) {
    const float u = hash12(vec2(i, 11.0)), v = hash12(vec2(i, 23.0));
    const float z = mix(scene.constants.z, scene.constants.w, v);
    const float x = (float(i) - 6.5) * 1.9 + (u - 0.5) * 1.2;
    if (x > -3.2 && x < 1.4) continue;
    const float tall = 2.4 + 2.0 * hash12(vec2(i, 31.0));
    const vec3 base = vec3(x, 0.0, z);
    const vec3 needles = vec3(0.018, 0.032, 0.022) * (0.8 + 0.4 * u);
    capsuleHit(ro, rd, base, base + vec3(0, 0.7, 0), 0.12, vec3(0.06, 0.04, 0.03), 5, h);
    ellipsoidHit(ro, rd, base + vec3(0, 0.30 * tall, 0), vec3(0.32, 0.26, 0.32) * tall, needles, 5, h);
    ellipsoidHit(ro, rd, base + vec3(0, 0.56 * tall, 0), vec3(0.23, 0.22, 0.23) * tall, needles, 5, h);
    ellipsoidHit(ro, rd, base + vec3(0, 0.80 * tall, 0), vec3(0.12, 0.18, 0.12) * tall, needles, 5, h);
  }
  return h;
}

// A world point in the scene's pixels (x right, y down) and its depth along the view.
vec3 toScenePixels(vec3 p) {
  const vec3 f = normalize(vec3(scene.targetX, scene.targetY, scene.targetZ) - sceneEye());
  const float k = sqrt(f.x * f.x + f.z * f.z);
  const vec3 right = vec3(f.z, 0.0, -f.x) / k;
  const vec3 up = vec3(-f.y * f.x, k * k, -f.y * f.z) / k;
  const float tanHalf = tan(radians(scene.fovDegrees) * 0.5);
  const float aspect = float(scene.width) / float(scene.height);
  const vec3 d = p - sceneEye();
  const float depth = dot(d, f);
  return vec3((1.0 + dot(d, right) / (depth * aspect * tanHalf)) * 0.5 * float(scene.width),
              (1.0 - dot(d, up) / (depth * tanHalf)) * 0.5 * float(scene.height), depth);
}

// The light falling on a point of the world with a normal: the fire's warm light at its present strength (seen
// unshadowed), the moon, and the night sky from above.
vec3 nightLight(vec3 p, vec3 n) {
  const vec3 toFire = kFireLight - p;
  const float far = length(toFire);
  const vec3 fire = kFireColour * (0.5 * scene.lightScale * kFirePower * max(dot(n, toFire / far), 0.0) /
                                   (far * far + 0.12));
  const vec3 moon = kMoonColour * scene.constants.x * max(dot(n, normalize(kMoonDirection)), 0.0);
  return fire + moon + vec3(0.020, 0.028, 0.055) * (0.35 + 0.3 * n.y);
}
