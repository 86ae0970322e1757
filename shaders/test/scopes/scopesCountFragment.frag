#version 460
// Counts the fragments it draws into a buffer, and paints them white.
layout(std430, set = 0, binding = 17) buffer Count { uint fragments; } scopesCount;
layout(location = 0) out vec4 colour;
void main() {
  atomicAdd(scopesCount.fragments, 1u);
  colour = vec4(1.0);
}
