// What Brooklyn's shaders share: the block's rows, the camera, the street's shapes and its lights.
// Street units: x across (0 in the middle), z the depth away from the camera, y up. The road runs up to the kerb
// at z 3.3, the sidewalk (0.15 high) from there to the brownstones' fronts at z 6.6, with two stoops in the
// middle. Row 5: the steepest slope snow keeps, the height flakes are born at, a flake's size in pixels on a
// picture 720 rows high, the flutter's speed. Row 6: a flake's volume, the wind, the gust, the snow count.
// Row 7: the field's half side, a flake's mean seconds of fall, the houses' height, the field's near edge.
#ifndef SNOW_BLOCK_BINDING
#define SNOW_BLOCK_BINDING 0
#endif
layout(std430, set = 0, binding = SNOW_BLOCK_BINDING) readonly buffer SnowRows { vec4 rows[57]; } snow;

const float kKerb = 3.3;
const float kFront = 6.6;
const float kWalk = 0.15;
const float kStoopInner = 0.2;
const float kStoopOuter = 2.55;
const float kLanding = 5.45;
const float kStoopFoot = 4.98;
const float kStoopTop = 1.1;
const uint kSide = 460u;

float snowCount() { return snow.rows[6].w; }
float fieldStep() { return 2.0 * snow.rows[7].x / float(kSide - 1u); }
vec2 fieldOrigin() { return vec2(-snow.rows[7].x, snow.rows[7].w); }

// The bare street's height: the road, the kerb's edge, the sidewalk.
float streetHeight(vec2 xz) { return xz.y < kKerb ? 0.0 : kWalk; }

bool onStoop(vec2 xz) {
  const float across = abs(xz.x);
  return across > kStoopInner && across < kStoopOuter && xz.y > kStoopFoot && xz.y < kFront;
}

// The stoop's tread height at a point on it: four steps up to the landing.
float stoopHeight(float z) {
  if (z >= kLanding) return kStoopTop;
  const float step = floor((z - kStoopFoot) / ((kLanding - kStoopFoot) / 4.0));
  return kWalk + (step + 1.0) * (kStoopTop - kWalk) / 5.0;
}

// Clip position of a street point: Vulkan depth from 0 at 0.05 to 1 at 80.
vec4 snowProject(vec3 p) {
  const vec3 d = p - snow.rows[1].xyz;
  const float tanHalf = snow.rows[1].w;
  const float x = dot(d, snow.rows[2].xyz);
  const float y = dot(d, snow.rows[3].xyz);
  const float z = dot(d, snow.rows[4].xyz);
  const float n = 0.05, f = 80.0;
  return vec4(x / (tanHalf * snow.rows[0].x), y / tanHalf, z * f / (f - n) - f * n / (f - n), z);
}

// The view ray through a picture coordinate ((0, 0) top left).
vec3 snowRay(vec2 picture) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0) * snow.rows[1].w;
  return normalize(snow.rows[4].xyz + snow.rows[2].xyz * ndc.x * snow.rows[0].x + snow.rows[3].xyz * ndc.y);
}

#include "lowbias32.glsl"

// The night's light at a point with a normal: a cold sky, the lanterns by the two doors, the shop windows' glow
// and the street lamp overhead, each fading with distance.
vec3 snowLight(vec3 p, vec3 n) {
  vec3 light = vec3(0.030, 0.040, 0.075) * (0.6 + 0.4 * max(n.y, 0.0));
  const vec4 lamps[4] = vec4[4](vec4(-1.95, 2.45, 6.35, 0.0), vec4(1.95, 2.45, 6.35, 0.0),
                                vec4(-4.5, 1.1, 6.9, 1.0), vec4(4.5, 1.1, 6.9, 1.0));
  for (int i = 0; i < 4; ++i) {
    const vec3 toLamp = lamps[i].xyz - p;
    const float d2 = dot(toLamp, toLamp);
    const float facing = max(dot(n, toLamp * inversesqrt(d2)), 0.0);
    const vec3 colour = lamps[i].w > 0.5 ? vec3(1.0, 0.62, 0.30) * 1.3 : vec3(1.0, 0.78, 0.45) * 0.9;
    light += colour * facing / (1.0 + d2);
  }
  // Two street lamps at the kerb, just above the picture.
  for (int i = 0; i < 2; ++i) {
    const vec3 toLamp = vec3(i == 0 ? -4.2 : 4.2, 3.4, kKerb + 0.25) - p;
    const float d2 = dot(toLamp, toLamp);
    light += vec3(1.0, 0.72, 0.4) * 3.0 * max(dot(n, toLamp * inversesqrt(d2)), 0.0) / (1.0 + d2);
  }
  const vec3 overhead = vec3(0.0, 5.2, 2.6) - p;
  const float od2 = dot(overhead, overhead);
  light += vec3(0.75, 0.82, 1.0) * 5.0 * max(dot(n, overhead * inversesqrt(od2)), 0.0) / (1.0 + od2);
  return light;
}
