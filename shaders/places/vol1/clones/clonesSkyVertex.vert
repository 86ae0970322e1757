#version 460
// One triangle that covers the screen at the far plane; the fragment stage finds each pixel's view ray.
layout(location = 0) out vec2 screen;

void main() {
  const vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
  screen = corner * 2.0 - 1.0;
  gl_Position = vec4(screen, 1.0, 1.0);
}
