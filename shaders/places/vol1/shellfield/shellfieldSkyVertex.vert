#version 460
// One triangle covering the picture, with each point's height on it from 0 at the bottom to 1 at the top.
layout(location = 0) out float pictureHeight;
void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2) * 2.0 - 1.0;
  gl_Position = vec4(corner, 1.0, 1.0);
  pictureHeight = corner.y * 0.5 + 0.5;
}
