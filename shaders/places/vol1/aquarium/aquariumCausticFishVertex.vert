#version 460
// One caustic ray as a corner of the splatted grid, placed where it crosses the plane the fish swim in.
layout(std430, set = 0, binding = 1) readonly buffer Rays { float rays[]; };
layout(location = 0) out float strength;

void main() {
  const int at = gl_VertexIndex * 16;
  gl_Position = vec4(rays[at + 4] * 2.0 - 1.0, rays[at + 5] * 2.0 - 1.0, 0.0, 1.0);
  strength = rays[at + 6];
}
