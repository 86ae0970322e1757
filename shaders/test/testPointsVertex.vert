#version 460
// Sets its points' size and writes a buffer: a vertex function that needs largePoints and vertex stores.
layout(std430, set = 0, binding = 0) buffer Counts { uint drawn; } testCounts;
void main() {
  atomicAdd(testCounts.drawn, 1u);
  gl_PointSize = 4.0;
  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
