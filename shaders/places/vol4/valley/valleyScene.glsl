// The valley's constant block as every valley shader reads it, the fixed viewpoint's camera, and the light of
// the two places: a clear afternoon for the sheep, and for the balloons a dawn with the sun low ahead. Define
// VALLEY_BLOCK_BINDING (0 in vertex functions, 16 in fragment functions) and VALLEY_DAWN (0 or 1) first.
#ifndef VALLEY_SCENE_GLSL
#define VALLEY_SCENE_GLSL

layout(std430, set = 0, binding = VALLEY_BLOCK_BINDING) readonly buffer ValleyBlock { float v[184]; } valley;

// The viewpoint stands at the land's origin above the valley floor, looking up the valley along +z, a little down.
const vec3 kEye = vec3(0.0, 34.0, 0.0);
const float kTanHalf = 0.40;
const vec3 kForward = vec3(0.0, -0.0998334, 0.9950042);
const vec3 kUp = vec3(0.0, 0.9950042, 0.0998334);
const float kNear = 1.0, kFar = 8000.0;
// The land map covers this square of the land.
const vec2 kMapLow = vec2(-1200.0, -100.0);
const float kMapSide = 2400.0;

float pictureAspect() { return max(valley.v[0], 0.01); }

vec4 clipOf(vec3 world) {
  const vec3 rel = world - kEye;
  const float w = dot(rel, kForward);
  return vec4(rel.x / (kTanHalf * pictureAspect()), dot(rel, kUp) / kTanHalf, (w - kNear) * kFar / (kFar - kNear), w);
}

// The eye's ray through a picture coordinate (0, 0 top left).
vec3 viewRay(vec2 picture) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(kForward + vec3(1.0, 0.0, 0.0) * ndc.x * kTanHalf * pictureAspect() + kUp * ndc.y * kTanHalf);
}

vec2 mapCoordinate(vec2 land) { return (land - kMapLow) / kMapSide; }
bool onMap(vec2 land) {
  const vec2 m = mapCoordinate(land);
  return all(greaterThan(m, vec2(0.001))) && all(lessThan(m, vec2(0.999)));
}

vec4 valleyTerrain() { return vec4(65.0, 70.0, 12.0, 5.0); }

#if VALLEY_DAWN
const vec3 kTowardSun = vec3(0.5516, 0.1379, 0.8225);
const vec3 kSunLight = vec3(2.3, 1.25, 0.62);
const vec3 kSkyLight = vec3(0.26, 0.28, 0.42);
const vec3 kHaze = vec3(0.95, 0.66, 0.52);
const float kHazeReach = 1700.0;
#else
// An afternoon sun high to the left, so the meadows' walls, the houses and the trees stand out in its light.
const vec3 kTowardSun = vec3(-0.7276, 0.5822, 0.3638);
const vec3 kSunLight = vec3(1.75, 1.62, 1.4);
const vec3 kSkyLight = vec3(0.30, 0.38, 0.52);
const vec3 kHaze = vec3(0.62, 0.74, 0.88);
const float kHazeReach = 2600.0;
#endif

vec3 skyColour(vec3 ray) {
  const float up = clamp(ray.y, 0.0, 1.0);
  const float sun = max(dot(ray, kTowardSun), 0.0);
#if VALLEY_DAWN
  vec3 sky = mix(kHaze, vec3(0.22, 0.30, 0.58), pow(up, 0.55));
  sky += vec3(1.2, 0.55, 0.2) * pow(sun, 6.0) * (1.0 - up) + vec3(8.0, 5.0, 2.6) * pow(sun, 900.0);
#else
  vec3 sky = mix(kHaze, vec3(0.18, 0.36, 0.78), pow(up, 0.5));
  sky += vec3(0.5, 0.45, 0.3) * pow(sun, 12.0) + vec3(10.0, 9.0, 7.0) * pow(sun, 1500.0);
#endif
  return sky;
}

// The haze that thickens with distance towards the horizon's colour.
vec3 hazed(vec3 colour, float distance) { return mix(colour, kHaze, 1.0 - exp(-distance / kHazeReach)); }

// The cloud field's drift along the wind: the coarse part reduced exactly on the processor, the fine part here.
vec2 cloudDrift() { return vec2(valley.v[180] + valley.v[181] - 0.225 * valley.v[11], 0.0); }

#endif
