#version 460
// One triangle covering the target at the far plane, with the point's place on the screen from −1 to 1, upward
// positive like the camera's view.
layout(location = 0) out vec2 screenPoint;
void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2) * 2.0 - 1.0;
  gl_Position = vec4(corner, 1.0, 1.0);
  screenPoint = corner;
}
