#version 460
// The slow-start notice's quad: two triangles around the label's centre, its extent width given in units of the
// screen's height and turned into the screen's x by its aspect. The label's coordinate runs 0..1 from its top
// left.
layout(std430, set = 0, binding = 0) readonly buffer Label { float values[8]; } label;
layout(location = 0) out vec2 labelCoordinate;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(1, 0), vec2(1, 1), vec2(0, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const vec2 centre = vec2(label.values[0], label.values[1]);
  const vec2 extent = vec2(label.values[2] / max(label.values[4], 0.001), label.values[3]);
  gl_Position = vec4(centre + (corner * 2.0 - 1.0) * vec2(extent.x, -extent.y), 0.0, 1.0);
  labelCoordinate = corner;
}
