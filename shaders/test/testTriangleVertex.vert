#version 460
// A triangle around the picture's centre, for pipelines the tests make and draw.
void main() {
  const vec2 corners[3] = vec2[3](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(0.0, 0.5));
  gl_Position = vec4(corners[gl_VertexIndex % 3], 0.0, 1.0);
}
