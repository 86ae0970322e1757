#version 460
// The sky of the hour behind the stadium: the zenith and horizon colours, the sun's disc and its glow by day,
// the moon in its phase and stars at night.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 moonDisc(vec3 dir) {
  const vec3 m = normalize(towardMoon());
  const float cosAngle = dot(dir, m);
  const float radius = 0.018;
  const float r = sqrt(max(2.0 * (1.0 - cosAngle), 0.0)) / radius;
  vec3 glow = vec3(0.08, 0.09, 0.12) * exp(-r * 0.25) * night();
  if (r >= 1.0) return glow;
  // The disc's lit part: a terminator sweeping across it with the phase.
  const vec3 side = normalize(cross(m, vec3(0.0, 1.0, 0.0)));
  const float across = dot(dir - m * cosAngle, side) / radius;
  const float depth = sqrt(max(1.0 - r * r, 0.0));
  const float phaseAngle = moonPhase() * 2.0 * kPi;
  const float lit = smoothstep(-0.08, 0.08, -cos(phaseAngle) * depth + sin(phaseAngle) * across);
  const float visible = mix(0.35, 1.0, night());
  return glow + vec3(0.9, 0.88, 0.8) * (0.05 + 0.95 * lit) * visible;
}

void main() {
  const vec2 ndc = pictureCoordinate * 2.0 - 1.0;
  const vec3 dir = normalize(forwardAxis() + rightAxis() * ndc.x * halfView() * aspectRatio() -
                             upAxis() * ndc.y * halfView());
  const float up = max(dir.y, 0.0);
  vec3 sky = mix(horizonColour(), zenithColour(), pow(up, 0.45));
  if (dir.y < 0.0) sky = horizonColour() * (0.6 + 0.4 * exp(dir.y * 8.0));
  const vec3 sun = towardSun();
  const float toSun = max(dot(dir, sun), 0.0);
  const float sunUp = smoothstep(-0.1, 0.05, sun.y);
  sky += sunlight() * (pow(toSun, 12.0) * 0.12 + pow(toSun, 400.0) * 0.6) * sunUp;
  sky += sunlight() * smoothstep(0.99965, 0.9998, toSun) * 6.0 * sunUp;
  // Stars, fixed to the sky, only where the night is deep.
  const vec2 cell = floor(vec2(atan(dir.x, dir.z), asin(clamp(dir.y, -1.0, 1.0))) * 260.0);
  const float star = step(0.9965, hash12(cell)) * hash12(cell + 7.3);
  sky += vec3(0.9, 0.92, 1.0) * star * night() * smoothstep(0.02, 0.2, dir.y) * 0.8;
  sky += moonDisc(dir) * smoothstep(-0.02, 0.02, dir.y);
  colour = vec4(exposed(sky), 1.0);
}
