// What the turkeys' shaders share: the block's header (camera, light, phases, picture size), the view ray of a
// point of the picture, a small value noise, and the dawn sky and frosty ground every layer agrees on.
//
// The header, in floats: eye 0-2, tanHalfFov 3, right 4-6, aspect 7, up 8-10, frost cover 11, forward 12-14,
// haze distance 15, light 16-18, sun sharpness 19, phaseA 20, phaseB 21, fieldReady 22, weight 23, width 24,
// height 25, birdCount 26, breathRecords 27. Records follow at float 28.
layout(std430, set = 0, binding = LUM_TURKEYS_BINDING) readonly buffer TurkeysBlock { float words[]; } turkeys;

float word(int index) { return turkeys.words[index]; }
vec3 word3(int index) { return vec3(word(index), word(index + 1), word(index + 2)); }

vec3 eyePoint() { return word3(0); }
float tanHalfFov() { return word(3); }
vec3 rightAxis() { return word3(4); }
float aspectRatio() { return word(7); }
vec3 upAxis() { return word3(8); }
float frostCover() { return word(11); }
vec3 forwardAxis() { return word3(12); }
float hazeDistance() { return word(15); }
vec3 sunDirection() { return word3(16); }
float sunSharpness() { return word(19); }
float phaseA() { return word(20); }
float phaseB() { return word(21); }
float fieldReady() { return word(22); }
float weight() { return word(23); }
vec2 pictureSize() { return vec2(word(24), word(25)); }

// The direction through a point of the picture given in -1..1 coordinates, y up.
vec3 viewRay(vec2 screen) {
  const float t = tanHalfFov();
  return normalize(forwardAxis() + rightAxis() * (screen.x * t * aspectRatio()) + upAxis() * (screen.y * t));
}

// Picture coordinates (0, 0) top left to (1, 1) bottom right, as -1..1 with y up.
vec2 screenOf(vec2 pictureCoordinate) { return vec2(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0); }

#include "valueNoise.glsl"

// The colour of the low sun's light and of the cold sky light in the shadows.
const vec3 kSunLight = vec3(1.0, 0.62, 0.36);
const vec3 kSkyLight = vec3(0.36, 0.45, 0.62);

// The dawn sky along a direction: deep blue overhead, rose and gold toward the horizon, the sun's disc and its
// wide glow low ahead.
vec3 dawnSky(vec3 direction) {
  const float h = clamp(direction.y, -0.05, 1.0);
  const float sun = max(dot(direction, sunDirection()), 0.0);
  vec3 sky = mix(vec3(0.82, 0.46, 0.32), vec3(0.46, 0.36, 0.52), smoothstep(0.0, 0.1, h));
  sky = mix(sky, vec3(0.12, 0.17, 0.38), smoothstep(0.06, 0.32, h));
  sky += kSunLight * (0.5 * pow(sun, 24.0) + 0.22 * pow(sun, 4.0) * (1.0 - smoothstep(0.0, 0.25, h)));
  sky += vec3(2.4, 1.9, 1.3) * smoothstep(0.99984, 0.9999, sun);
  return sky;
}

// The haze the distance lays over everything: warm toward the sun, cool away from it.
vec3 hazeColour(vec3 direction) {
  const float toward = max(dot(normalize(vec3(direction.x, 0.0, direction.z)), normalize(vec3(sunDirection().x, 0.0, sunDirection().z))), 0.0);
  return mix(vec3(0.42, 0.4, 0.52), vec3(0.85, 0.55, 0.42), toward * toward * toward * toward);
}

vec3 withHaze(vec3 colour, vec3 direction, float distance) {
  const float haze = 1.0 - exp(-distance / (hazeDistance() * 6.0));
  return mix(colour, hazeColour(direction), clamp(haze, 0.0, 1.0));
}
