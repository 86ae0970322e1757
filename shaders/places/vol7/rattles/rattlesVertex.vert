#version 460
// One triangle over the whole picture, handing the fragment its point in stage units: x across from -a·w to
// a·w, y up from -w to w, where a·w and w are the block's floats 92 and 93 (a 4:3 stage always fits).
layout(std430, set = 0, binding = 0) readonly buffer Rattles { float words[108]; } block;
layout(location = 0) out vec2 stagePoint;
void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
  stagePoint = (corner * 2.0 - 1.0) * vec2(block.words[92], block.words[93]);
}
