#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A working figure's surface, lit like the hall in the small hours: the hanging lamps above, a little light from
// the floor, hidden where the facing guide (texture 1, as the show pass binds it) says the hall stands nearer.
#include "departureFigureView.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Block { FigureBlock figure; } block;
layout(set = 0, binding = 97) uniform texture2D facingGuide;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 colour;

// The figures' materials: iron, wood, clothes, skin, dark cloth and rubber, the machine's enamel and the pads.
vec3 albedoOf(int material) {
  if (material == 4) return vec3(0.09, 0.095, 0.1);
  if (material == 12) return vec3(0.36, 0.22, 0.1);
  if (material == 17) return vec3(0.12, 0.2, 0.32);
  if (material == 18) return vec3(0.55, 0.38, 0.28);
  if (material == 19) return vec3(0.04, 0.04, 0.045);
  if (material == 22) return vec3(0.5, 0.12, 0.08);
  return vec3(0.62, 0.6, 0.52);
}

void main() {
  const vec3 eye = block.figure.eye.xyz;
  const float distance = length(hallPoint - eye);
  if (block.figure.picture.z > 0.5) {
    const ivec2 size = textureSize(facingGuide, 0);
    const vec2 across = gl_FragCoord.xy / block.figure.picture.xy;
    const vec4 facing = texelFetch(facingGuide, clamp(ivec2(across * vec2(size)), ivec2(0), size - 1), 0);
    if (exp(facing.w / 4.0) - 1.0 < distance - 0.3) discard;
  }
  vec3 normal = normalize(hallNormal + vec3(0.0, 1e-6, 0.0));
  if (dot(normal, eye - hallPoint) < 0.0) normal = -normal;
  const float above = 0.5 + 0.5 * normal.y;
  const vec3 light = vec3(1.0, 0.82, 0.58) * (0.25 + 0.9 * above * above) + vec3(0.05, 0.06, 0.08) * (1.0 - above);
  colour = vec4(albedoOf(block.figure.part.y) * light, 1.0);
}
