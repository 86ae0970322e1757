#version 460
// One corner of Rectil's quads: eight floats a vertex (x, y, z in scene units, opacity, linear colour, unused),
// seen through the view-projection matrix of the block.
layout(std430, set = 0, binding = 0) readonly buffer RectilBlock { float words[552]; } rectil;
layout(std430, set = 0, binding = 1) readonly buffer Corners { float values[]; } corners;
layout(location = 0) out vec4 paint;  // linear colour, opacity
layout(location = 1) out vec2 scenePoint;
void main() {
  const int at = gl_VertexIndex * 8;
  const vec3 position = vec3(corners.values[at], corners.values[at + 1], corners.values[at + 2]);
  mat4 viewProjection;
  for (int column = 0; column < 4; ++column) {
    viewProjection[column] = vec4(rectil.words[48 + 4 * column], rectil.words[49 + 4 * column],
                                  rectil.words[50 + 4 * column], rectil.words[51 + 4 * column]);
  }
  gl_Position = viewProjection * vec4(position, 1.0);
  paint = vec4(corners.values[at + 4], corners.values[at + 5], corners.values[at + 6], corners.values[at + 3]);
  scenePoint = position.xy;
}
