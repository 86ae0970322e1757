#version 460
// A shouted word: a comic burst at its place on the screen, popping up, tilted, and fading out at the end of
// its 2.2 seconds.
layout(std430, set = 0, binding = 0) readonly buffer Burst {
  vec4 placement;  // x, y, height, tilt
  vec4 first;      // colour, word aspect
  vec4 second;     // colour, age
  vec4 picture;    // aspect
} burst;
layout(location = 0) out vec2 local;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  local = corners[gl_VertexIndex % 6];
  const float age = burst.second.w;
  const float pop = 0.5 + 0.5 * smoothstep(0.0, 0.12, age) + 0.1 * sin(age * 22.0) * exp(-age * 6.0);
  const float height = burst.placement.z * pop;
  const vec2 extent = vec2(0.5 * height * burst.first.w * 1.35 + height * 0.35, height * 1.05);
  const float c = cos(burst.placement.w), s = sin(burst.placement.w);
  vec2 offset = local * extent;
  offset = vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
  gl_Position = vec4(burst.placement.x + offset.x / burst.picture.x, burst.placement.y + offset.y, 0.0, 1.0);
}
