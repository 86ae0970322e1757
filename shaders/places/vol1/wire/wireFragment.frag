#version 460
// The landscape: green valleys, brown earth, grey stone and snow on the heights, the bands set by how tall the
// ground stands; lit by a low afternoon sun from the left, with a cool sky light from above, and fading into the
// haze of the sky towards the horizon. Loud passages make the snow glitter.
#extension GL_GOOGLE_include_directive : require
#define WIRE_BLOCK_BINDING 16
#include "wireBlock.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 surfaceNormal;
layout(location = 2) in float groundHeight;
layout(location = 3) in float groundRow;
layout(location = 4) in float groundColumn;
layout(location = 0) out vec4 colour;

const vec3 kSunDirection = normalize(vec3(-0.55, 0.62, 0.35));
const vec3 kHaze = vec3(0.55, 0.68, 0.86);

vec3 ground(float e, vec3 n) {
  const vec3 valley = vec3(0.16, 0.36, 0.14);
  const vec3 earth = vec3(0.42, 0.31, 0.18);
  const vec3 stone = vec3(0.46, 0.45, 0.44);
  const vec3 snow = vec3(0.94, 0.96, 1.0);
  vec3 c = mix(valley, earth, smoothstep(0.26, 0.34, e));
  c = mix(c, stone, smoothstep(0.51, 0.59, e));
  // Snow settles where the ground is flat enough to hold it.
  const float holds = smoothstep(0.45, 0.8, n.y);
  return mix(c, snow, smoothstep(0.74, 0.82, e) * mix(0.55, 1.0, holds));
}

void main() {
  vec3 n = normalize(surfaceNormal);
  const vec3 toEye = normalize(kWireEye - worldPoint);
  if (dot(n, toEye) < 0.0) n = -n;
  const float e = pow(clamp(groundHeight / (70.0 * 0.45), 0.0, 1.0), 0.32);
  const vec3 albedo = ground(e, n);
  const float lit = max(dot(n, kSunDirection), 0.0);
  const float sky = 0.5 + 0.5 * n.y;
  const vec3 sunlight = vec3(1.0, 0.93, 0.8);
  vec3 shade = albedo * (1.15 * lit * sunlight + 0.32 * sky * vec3(0.6, 0.72, 1.0));
  const float snowy = smoothstep(0.76, 0.84, e);
  const float glint = pow(max(dot(n, normalize(kSunDirection + toEye)), 0.0), 40.0);
  shade += snowy * glint * (0.25 + 0.9 * wireLoudness()) * sunlight;
  // Faint lines along the frozen rows show the record rolling away from the eye.
  const float line = 1.0 - smoothstep(0.0, 0.08, abs(fract(groundRow) - 0.5) * 2.0 - 0.9);
  shade *= 1.0 - 0.06 * (1.0 - line) * (1.0 - snowy);
  const float haze = smoothstep(0.25, 1.0, groundRow / float(kWireRows - 1));
  colour = vec4(mix(shade, kHaze, 0.8 * haze), 1.0);
}
