#version 460
// One triangle that covers the viewport: vertices 0, 1, 2 land on (-1,-1), (3,-1) and (-1,3).
void main() {
  uint v = uint(gl_VertexIndex);
  vec2 corner = vec2(float((v * 2u) & 2u), float(v & 2u));
  gl_Position = vec4(2.0 * corner - 1.0, 0.0, 1.0);
}
