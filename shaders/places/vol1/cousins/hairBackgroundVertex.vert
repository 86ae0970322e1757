#version 460
// One triangle over the whole picture at the far plane, with the picture's coordinate at each corner ((0, 0)
// at the top left).
layout(location = 0) out vec2 pictureCoordinate;

void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
  pictureCoordinate = vec2(corner.x, 1.0 - corner.y);
}
