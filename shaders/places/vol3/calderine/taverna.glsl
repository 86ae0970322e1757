// Calderine y Urnella's terrace. y is up; the whitewashed wall the plates hit stands on the line from
// (-3.4, 0, 3.4) along (0.8275, 0, 0.5615), its face looking back at the eye; the low parapet with the cat and the
// amphora runs along z = 7.2 and the donkey's lane behind it along z = 7.95; the caldera falls away beyond.
layout(std430, set = 0, binding = TAVERNA_BLOCK_BINDING) readonly buffer TavernaBlock {
  vec4 rows[93];
} block;

const vec3 kEye = vec3(1.2, 2.3, -4.2);
const vec3 kLookAt = vec3(1.6, 1.2, 6.0);
const float kFocal = 1.7;
const vec3 kWallStart = vec3(-3.4, 0.0, 3.4);
const vec3 kWallAlong = vec3(0.8274758, 0.0, 0.5615013);
const vec3 kWallNormal = vec3(0.5615013, 0.0, -0.8274758);
const float kWallEnd = 6.87;
const float kWallTop = 3.1;
const float kChimneyAlong = 5.75;  // the kitchen's chimney on the wall's top
const float kChimneyTop = 3.75;
const vec3 kToSun = normalize(vec3(0.55, 0.12, 1.0));

vec3 eyeForward() { return normalize(kLookAt - kEye); }
vec3 eyeRight() {
  const vec3 f = eyeForward();
  return normalize(vec3(f.z, 0.0, -f.x));
}
vec3 eyeUp() { return cross(eyeForward(), eyeRight()); }

// Clip space of a terrace point; depth 0 at 0.1, 1 at 1000.
vec4 tavernaClip(vec3 world, float aspect) {
  const vec3 d = world - kEye;
  const float z = dot(d, eyeForward());
  return vec4(dot(d, eyeRight()) * kFocal / aspect, dot(d, eyeUp()) * kFocal, (z - 0.1) * 1000.0 / 999.9, z);
}

// A square sprite of half-size `size` (terrace units) about a point, its corner in [-1, 1]².
vec4 tavernaSprite(vec3 world, vec2 corner, vec2 size, float aspect) {
  const vec4 clip = tavernaClip(world, aspect);
  return clip + vec4(corner * size * kFocal * vec2(1.0 / aspect, 1.0), 0.0, 0.0);
}

// The ray through a picture coordinate ((0, 0) top left).
vec3 tavernaRay(vec2 picture, float aspect) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(eyeForward() * kFocal + eyeRight() * ndc.x * aspect + eyeUp() * ndc.y);
}

#include "cellNoise.glsl"

// The dusk light on whitewash: the low sun's warmth on faces that look its way, violet in the shade.
vec3 duskLight(vec3 normal) {
  const float sun = max(dot(normal, kToSun), 0.0);
  const float sky = 0.5 + 0.5 * normal.y;
  return vec3(1.0, 0.62, 0.38) * sun * 1.1 + vec3(0.62, 0.5, 0.6) * sky * 0.85;
}
