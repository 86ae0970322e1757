// What the geese's shaders share: the view header every block starts with, the projection of a point of the
// marsh onto the picture, a small noise, and the sunset sky and its light that the marsh, the geese and the reeds
// agree on.
//
// The header, in floats: eye 0-2, tanHalfFov 3, 1.0 4, aspect 7, up 8-10, height 11, forward 12-14, width 15,
// sun 16-18, sunSize 19, wind 20, shaderSeed0 21, drift 22, ringCount 23, 520.0 24, gustPhase 25, high 26,
// mirror 27, windScroll 28-29, shaderSeed1 30.
layout(std430, set = 0, binding = LUM_GEESE_BINDING) readonly buffer GeeseBlock { float words[]; } geese;

float word(int index) { return geese.words[index]; }
vec3 word3(int index) { return vec3(word(index), word(index + 1), word(index + 2)); }
vec4 word4(int index) { return vec4(word(index), word(index + 1), word(index + 2), word(index + 3)); }

vec3 eyePoint() { return word3(0); }
float tanHalfFov() { return word(3); }
float aspectRatio() { return word(7); }
vec3 upAxis() { return word3(8); }
vec3 forwardAxis() { return word3(12); }
vec3 rightAxis() { return normalize(cross(forwardAxis(), upAxis())); }
vec2 pictureSize() { return vec2(word(15), word(11)); }
vec3 sunDirection() { return word3(16); }
float sunSize() { return word(19); }
float windStrength() { return word(20); }
float shaderSeed0() { return word(21); }
float drift() { return word(22); }
int ringCount() { return int(word(23)); }
float farDistance() { return word(24); }
float gustPhase() { return word(25); }
float highBand() { return word(26); }
bool mirrored() { return word(27) > 0.5; }
vec2 windScroll() { return vec2(word(28), word(29)); }
float shaderSeed1() { return word(30); }

// The direction through a point of the picture given in -1..1 coordinates, y up.
vec3 viewRay(vec2 screen) {
  const float t = tanHalfFov();
  return normalize(forwardAxis() + rightAxis() * (screen.x * t * aspectRatio()) + upAxis() * (screen.y * t));
}

vec2 screenOf(vec2 pictureCoordinate) { return vec2(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0); }

// A point of the marsh in clip coordinates: depth grows from 0 at 5 cm to 1 at the far distance.
vec4 project(vec3 point) {
  const vec3 d = point - eyePoint();
  const float depth = dot(d, forwardAxis());
  const float t = tanHalfFov();
  const float near = 0.05;
  const float far = farDistance() * 8.0;
  const float z = (depth - near) * far / (far - near);
  return vec4(dot(d, rightAxis()) / (t * aspectRatio()), dot(d, upAxis()) / t, z, depth);
}

#include "valueNoise.glsl"

const vec3 kSunColour = vec3(1.0, 0.55, 0.22);

// The sunset sky's colours along a direction, without its clouds: a deep blue-violet overhead warming through
// rose to a blaze of orange at the horizon, brightest toward the sun. What the rippled water reflects.
vec3 sunsetGradient(vec3 direction) {
  const float up = max(direction.y, 0.0);
  const vec3 sun = sunDirection();
  const float toward = max(dot(normalize(vec3(direction.x, 0.0, direction.z)), normalize(vec3(sun.x, 0.0, sun.z))), 0.0);
  const vec3 zenith = vec3(0.07, 0.07, 0.2);
  const vec3 middle = vec3(0.42, 0.2, 0.3);
  const vec3 horizon = mix(vec3(0.95, 0.42, 0.16), vec3(1.25, 0.62, 0.2), pow(toward, 6.0));
  vec3 sky = mix(horizon, middle, smoothstep(0.0, 0.12, up));
  sky = mix(sky, zenith, smoothstep(0.08, 0.5, up));
  const float angle = acos(clamp(dot(direction, sun), -1.0, 1.0));
  sky += kSunColour * (0.5 * exp(-angle * 9.0) + 0.35 * exp(-angle * 40.0));
  sky += vec3(4.0, 3.0, 1.8) * (1.0 - smoothstep(sunSize() * 0.85, sunSize() * 1.15, angle));
  return sky;
}

// The sunset sky along a direction, with long streaks of cloud lit from below.
vec3 sunsetSky(vec3 direction) {
  const float up = max(direction.y, 0.0);
  const vec3 sun = sunDirection();
  const float toward = max(dot(normalize(vec3(direction.x, 0.0, direction.z)), normalize(vec3(sun.x, 0.0, sun.z))), 0.0);
  vec3 sky = sunsetGradient(direction);
  // Cloud streaks: long bands of fbm across the sky, moving with the drift.
  if (direction.y > 0.0) {
    const vec2 cloudPoint = direction.xz / (direction.y + 0.06) * vec2(0.35, 1.6) + vec2(drift() * 0.9 + shaderSeed0(), 0.0);
    const float cloud = smoothstep(0.5, 0.85, fbm(cloudPoint * vec2(0.7, 2.6), 4));
    const vec3 lit = mix(vec3(0.55, 0.22, 0.3), vec3(1.3, 0.55, 0.25), pow(toward, 3.0) * (1.0 - smoothstep(0.0, 0.3, up)));
    sky = mix(sky, lit, cloud * 0.7 * smoothstep(0.0, 0.03, up));
  }
  return sky;
}

// The light of the marsh falling on a surface of this normal: the low sun's warmth and the sky's violet.
vec3 sunsetLight(vec3 normal) {
  const float sun = max(dot(normal, sunDirection()), 0.0);
  const float sky = 0.5 + 0.5 * normal.y;
  return kSunColour * 1.4 * sun + mix(vec3(0.16, 0.1, 0.12), vec3(0.28, 0.22, 0.34), sky);
}
