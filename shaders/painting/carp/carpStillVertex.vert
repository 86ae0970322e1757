#version 460
// The tiles of one list as two triangles a rectangle: rectangle n of the move list (left, top, right, bottom in
// pixels) is drawn by vertices 6n to 6n + 5.
layout(std430, set = 0, binding = 0) readonly buffer CarpFrame { vec4 frame; } carpFrame;
layout(std430, set = 0, binding = 1) readonly buffer CarpMoves { vec4 rects[]; } moves;
layout(location = 0) out vec2 pictureCoordinate;

const ivec2 kCorners[6] = ivec2[6](ivec2(0, 1), ivec2(2, 1), ivec2(2, 3), ivec2(0, 1), ivec2(2, 3), ivec2(0, 3));

void main() {
  const vec4 rect = moves.rects[gl_VertexIndex / 6];
  const ivec2 corner = kCorners[gl_VertexIndex % 6];
  const vec2 pixel = vec2(rect[corner.x], rect[corner.y]);
  pictureCoordinate = pixel / max(carpFrame.frame.xy, vec2(1.0));
  gl_Position = vec4(pictureCoordinate.x * 2.0 - 1.0, 1.0 - pictureCoordinate.y * 2.0, 0.0, 1.0);
}
