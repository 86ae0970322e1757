#version 460
// The thrown things by their material: 0 the rough grey stone, 1 the black-and-white ball, 2 the bowling ball,
// 3 the basketball with its seams, 4 the iron anvil, 5 the baseball with its red stitches. Each gets the
// spotlight with a highlight as glossy as the thing is.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 16
#include "clonesShared.glsl"
#include "valueNoise.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 local;
layout(location = 3) in float shade;
layout(location = 4) flat in float material;
layout(location = 0) out vec4 colour;

vec3 baseColour(int kind, out float gloss) {
  gloss = 0.0;
  if (kind == 0) return vec3(shade) * (0.55 + 0.9 * valueNoise(local.xy * 5.0 + local.z * 3.1)) * vec3(1.0, 0.97, 0.92);
  if (kind == 1) {
    gloss = 0.6;
    return vec3(shade);
  }
  if (kind == 2) {
    gloss = 1.0;
    return vec3(0.04, 0.04, 0.06);
  }
  if (kind == 3) {
    const float seam = min(min(abs(local.x), abs(local.y)), abs(length(local.xz) - 0.7));
    return seam < 0.03 ? vec3(0.03) : vec3(0.72, 0.3, 0.08);
  }
  if (kind == 4) {
    gloss = 0.8;
    return vec3(shade * 0.6);
  }
  gloss = 0.2;
  const float stitch = abs(local.y - 0.45 * sin(3.14159 * local.x));
  return stitch < 0.035 ? vec3(0.7, 0.05, 0.04) : vec3(0.85, 0.83, 0.78);
}

void main() {
  float gloss;
  const vec3 base = baseColour(int(material + 0.5), gloss);
  const vec3 n = normalize(normal);
  const vec3 toLight = normalize(clonesSpotFrom() - worldPoint);
  const vec3 toEye = normalize(clonesEye() - worldPoint);
  const float highlight = pow(max(dot(reflect(-toLight, n), toEye), 0.0), 40.0) * gloss * clonesSpot(worldPoint);
  colour = vec4(base * clonesLight(worldPoint, n) * 1.25 + highlight, 1.0);
}
