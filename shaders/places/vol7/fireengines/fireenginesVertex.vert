#version 460
// One triangle over the whole picture, handing the fragment its point in scene units: x across from -w to w,
// y up from -h to h, where w and h are the block's floats 64 and 65 (a 4:3 stage always fits).
layout(std430, set = 0, binding = 0) readonly buffer FireEngines { float words[676]; } block;
layout(location = 0) out vec2 scenePoint;
void main() {
  const vec2 corner = vec2((gl_VertexIndex << 1) & 2, gl_VertexIndex & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
  scenePoint = (corner * 2.0 - 1.0) * vec2(block.words[64], block.words[65]);
}
