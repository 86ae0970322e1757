#version 460
// The toy's surfaces: a varnished maple base with rings of grain and brass eyelets where the wires go in, and
// wires painted in their own colours with a glossy enamel.
#extension GL_GOOGLE_include_directive : require
#define LUM_BEADMAZE_BINDING 16
#include "beadmazeScene.glsl"

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in int material;
layout(location = 3) in float along;
layout(location = 0) out vec4 colour;

vec3 maple(vec3 p) {
  const float rings = fract(length(p.xz * vec2(0.7, 2.4) + vec2(0.0, p.y * 3.0)) * 7.0 + sin(p.x * 3.1) * 0.3);
  const vec3 light = vec3(0.9, 0.68, 0.42);
  const vec3 dark = vec3(0.74, 0.5, 0.28);
  return mix(light, dark, smoothstep(0.35, 0.65, rings) * 0.7);
}

// Brass rings where a wire enters the top of the base.
float eyelet(vec3 p) {
  float ring = 0.0;
  for (int i = 0; i < 5; ++i) {
    for (int end = 0; end < 2; ++end) {
      const vec2 at = vec2(word(20 + 4 * i + 2 * end), word(21 + 4 * i + 2 * end));
      const float d = length(p.xz - at);
      ring = max(ring, 1.0 - smoothstep(0.05, 0.065, d));
    }
  }
  return ring * step(-0.01, p.y);
}

void main() {
  const vec3 n = normalize(sceneNormal);
  const vec3 toEye = normalize(eyePoint() - scenePoint);
  vec3 c;
  if (material == 0) {
    const float brass = eyelet(scenePoint);
    c = mix(shade(maple(scenePoint), n, toEye, 0.35), shade(vec3(0.85, 0.66, 0.25), n, toEye, 1.2), brass);
  } else {
    const int wire = material - 1;
    const vec3 paints[5] = vec3[5](vec3(0.85, 0.14, 0.16), vec3(0.14, 0.42, 0.88), vec3(0.98, 0.78, 0.1),
                                   vec3(0.16, 0.66, 0.3), vec3(0.62, 0.28, 0.8));
    c = shade(paints[wire], n, toEye, 1.0);
  }
  colour = vec4(c, 1.0);
}
