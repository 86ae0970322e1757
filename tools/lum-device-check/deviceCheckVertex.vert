#version 450
// One triangle round the middle of the picture, made from the vertex number alone.

void main() {
  const vec2 corners[3] = vec2[3](vec2(-0.6, 0.6), vec2(0.6, 0.6), vec2(0.0, -0.6));
  gl_Position = vec4(corners[gl_VertexIndex % 3], 0.0, 1.0);
}
