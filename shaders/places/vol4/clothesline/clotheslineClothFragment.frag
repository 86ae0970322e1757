#version 460
// The five pieces of washing: a white bed sheet with a blue edge, a faded blue work shirt's cloth, a sheet of
// yellow and white stripes, a red gingham dish towel and a pale green and white ticking; both faces lit, and
// the sun glowing through the thin cotton from behind.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 onGarment;
layout(location = 3) flat in int garment;
layout(location = 0) out vec4 colour;

float stripes(float t, float count, float width) {
  const float f = fract(t * count);
  return smoothstep(0.0, 0.04, f) * (1.0 - smoothstep(width, width + 0.04, f));
}

vec3 garmentColour(int which, vec2 uv, vec2 size) {
  if (which == 0) {
    const float hem = 1.0 - smoothstep(0.02, 0.035, min(uv.x, min(1.0 - uv.x, 1.0 - uv.y)));
    return mix(vec3(0.86, 0.86, 0.82), vec3(0.30, 0.42, 0.68), hem * 0.8);
  }
  if (which == 1) return vec3(0.32, 0.44, 0.62) * (0.92 + 0.08 * stripes(uv.x * size.x, 40.0, 0.5));
  if (which == 2) return mix(vec3(0.86, 0.84, 0.76), vec3(0.86, 0.68, 0.24), stripes(uv.x * size.x, 5.0, 0.45));
  if (which == 3) {
    const float a = stripes(uv.x * size.x, 12.0, 0.5);
    const float b = stripes(uv.y * size.y, 12.0, 0.5);
    return mix(vec3(0.84, 0.80, 0.74), vec3(0.66, 0.10, 0.09), 0.45 * a + 0.45 * b);
  }
  return mix(vec3(0.80, 0.82, 0.76), vec3(0.36, 0.52, 0.40), stripes(uv.x * size.x, 16.0, 0.3));
}

void main() {
  const vec2 sizes[5] = vec2[5](vec2(1.6, 1.3), vec2(0.7, 1.0), vec2(1.6, 1.3), vec2(0.6, 0.8), vec2(1.2, 1.0));
  const int which = clamp(garment, 0, 4);
  vec3 n = normalize(normal);
  const vec3 toEye = normalize(eyePoint() - worldPoint);
  if (dot(n, toEye) < 0.0) n = -n;
  const float weave = 0.94 + 0.06 * valueNoise(onGarment * sizes[which] * 180.0);
  const vec3 albedo = garmentColour(which, onGarment, sizes[which]) * weave;
  const float lit = sunLit(worldPoint + n * 0.02);
  vec3 shaded = litSurface(albedo, n, lit, 0.9, 0.45);
  // Damp folds near the hem read a little darker.
  shaded *= 1.0 - 0.08 * smoothstep(0.7, 1.0, onGarment.y);
  colour = filmed(hazed(shaded, -toEye, length(worldPoint - eyePoint())));
}
