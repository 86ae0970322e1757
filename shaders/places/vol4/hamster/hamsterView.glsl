// The cage's camera: the eye 1.3 m in front of the cage and 0.32 m above its floor, looking down by 7.45 degrees
// through a lens 22 degrees from top to bottom; lengths in metres, x across, y up, z away from the eye.
#ifndef HAMSTER_VIEW_GLSL
#define HAMSTER_VIEW_GLSL

const vec3 kEye = vec3(0.0, 0.32, -1.3);
const float kPitchCos = 0.99155784;
const float kPitchSin = 0.12966524;
const float kTanHalfView = 0.19438;
const float kPi = 3.14159265;

// The ray through a picture coordinate ((0, 0) top left) of a picture of that aspect.
vec3 hamsterRay(vec2 picture, float aspect) {
  const vec2 screen = vec2((picture.x * 2.0 - 1.0) * aspect, 1.0 - picture.y * 2.0) * kTanHalfView;
  return normalize(vec3(screen.x, screen.y * kPitchCos - kPitchSin, screen.y * kPitchSin + kPitchCos));
}

// Where the ray meets the upright plane z = depth: its (x, y).
vec2 onUpright(vec3 ray, float depth) {
  const float t = (depth - kEye.z) / ray.z;
  return (kEye + ray * t).xy;
}

// Where the ray meets the level plane y = height: its (x, z); far away when it does not.
vec2 onLevel(vec3 ray, float height) {
  if (ray.y >= -1e-5) return vec2(1e4);
  const float t = (height - kEye.y) / ray.y;
  return (kEye + ray * t).xz;
}

float hash11(float t) { return fract(sin(t) * 43758.5453); }

// Softly filled inside of a shape from its signed distance, the edge `soft` wide.
float fill(float distance, float soft) { return 1.0 - smoothstep(-soft, soft, distance); }

#endif
