#version 460
// November grass: dark at the root, olive to straw towards the tip, some blades already dry, the tussocks a
// little greener; lit from the side and shaded by the trees.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec4 look;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 olive = mix(vec3(0.10, 0.15, 0.035), vec3(0.085, 0.17, 0.04), look.w);
  const vec3 straw = vec3(0.30, 0.26, 0.11);
  vec3 albedo = mix(olive, straw, smoothstep(0.6, 0.95, look.y) * 0.85 + 0.1 * look.z);
  albedo *= mix(0.35, 1.05, look.x);
  const vec3 toEye = normalize(orchardEye() - world);
  const vec3 n = normalize(vec3(0.0, 0.6, 0.0) + toEye);
  const vec3 lit = orchardLit(albedo, n, 0.75, orchardSunLit(world), 0.4);
  colour = vec4(orchardHazed(lit, -toEye, length(world - orchardEye())), 1.0);
}
