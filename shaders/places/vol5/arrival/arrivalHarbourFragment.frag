#version 460
// The harbour behind the crowd, drawn once per picture size with a margin that the deck's roll and pitch may
// reveal: a hazy morning sky warmer toward the sun, the water with the sun's glitter, and the far shore's roofs,
// chimneys and towers in the haze along the horizon.
#extension GL_GOOGLE_include_directive : require
#define ARRIVAL_BLOCK_BINDING 16
#include "arrivalView.glsl"
#include "lowbias32.glsl"

layout(location = 0) out vec4 colour;

float unitOf(uint v) { return float(lowbias32(v) >> 8) / 16777216.0; }

// The shore's height, as an angle over the horizon, at an angle across the view.
float shoreAt(float across) {
  const float cell = across * 90.0;
  const uint index = uint(int(floor(cell)) + 4096);
  float height = 0.006 + 0.010 * unitOf(index) * unitOf(index * 7u + 3u);
  if (unitOf(index * 13u + 5u) > 0.93) height += 0.02 * unitOf(index * 17u + 1u);  // a tower or a steeple
  const float hills = 0.004 * (1.0 + sin(across * 5.3 + 1.3)) + 0.003 * sin(across * 13.1);
  return abs(across) < 0.9 ? height + hills : hills * 0.5;
}

void main() {
  const float margin = arrival.motion.z;
  const vec2 size = vec2(arrival.view.x * arrival.view.z, arrival.view.z);
  const vec2 place = (gl_FragCoord.xy - margin) / size;
  const vec3 ray = arrivalRay(place);
  const vec3 sun = arrival.sunward.xyz;
  const float toSun = max(dot(ray, sun), 0.0);
  const float up = ray.y;
  vec3 sky = mix(vec3(0.86, 0.80, 0.70), vec3(0.42, 0.58, 0.78), smoothstep(-0.02, 0.45, up));
  sky += vec3(1.0, 0.82, 0.55) * (0.35 * pow(toSun, 8.0) + 0.8 * pow(toSun, 300.0));
  const float across = atan(ray.x, ray.z);
  const float shore = shoreAt(across);
  vec3 result = sky;
  if (up < 0.0) {
    const float distance = 1.0 / max(-up, 0.002);
    const vec3 water = mix(vec3(0.16, 0.26, 0.30), vec3(0.55, 0.60, 0.62), exp(-distance * 0.0));
    const float haze = 1.0 - exp(-distance * 0.02);
    const float glitter = pow(max(dot(reflect(ray, vec3(0.0, 1.0, 0.0)), sun), 0.0), 60.0);
    const float ripple = 0.5 + 0.5 * sin(gl_FragCoord.x * 0.7 + distance * 3.0) * sin(distance * 11.0);
    result = mix(water, vec3(0.78, 0.76, 0.70), haze) + vec3(1.0, 0.9, 0.7) * glitter * ripple * 0.8;
  } else if (up < shore) {
    result = mix(vec3(0.48, 0.50, 0.54), sky, 0.45);
  }
  colour = vec4(clamp(result, 0.0, 1.0), 1.0);
}
