#version 460
// The triangle of the target's top-left half: top-left, top-right and bottom-left corners.
void main() {
  const vec2 corners[3] = vec2[3](vec2(-1.0, 1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0));
  gl_Position = vec4(corners[gl_VertexIndex % 3], 0.0, 1.0);
}
