// The smoke the biplanes trail in their loops and rolls: puffs that swell and thin as they age, drifting
// slightly on the wind.
#include "valleyLive.glsl"

#if VALLEY_VERTEX
layout(std430, set = 0, binding = 3) readonly buffer ValleyTrail { vec4 points[]; } trail;
layout(location = 0) out vec2 local;
layout(location = 1) out float age;
layout(location = 2) out float range;

void main() {
  const vec4 point = trail.points[gl_InstanceIndex];
  age = valley.v[168] - point.w;
  local = quadCorner(gl_VertexIndex);
  const float size = 1.0 + 0.7 * clamp(age, 0.0, 16.0);
  const vec3 drift = vec3(1.0, 0.15, 0.35) * clamp(age, 0.0, 16.0) * 0.8;
  const vec3 world = point.xyz + drift + vec3(local.x, local.y, 0.0) * size;
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
#else
layout(location = 0) in vec2 local;
layout(location = 1) in float age;
layout(location = 2) in float range;
layout(location = 0) out vec4 colour;

void main() {
  const float r = dot(local, local);
  if (r > 1.0 || age < 0.0 || age > 16.0 || behindLand(range)) discard;
  const float thick = (1.0 - r) * exp(-age / 4.0) * 0.75;
  colour = vec4(hazed(lit(vec3(0.95), normalize(vec3(local, 0.6))), range) * thick, thick);
}
#endif
