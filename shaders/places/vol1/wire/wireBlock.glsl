// Rurav Udedivore's uniform block (the frame's values with the place's own laid over them) and the landscape's
// layout, shared by its three surfaces so that they stand in the same place.
#ifndef WIRE_BLOCK_BINDING
#define WIRE_BLOCK_BINDING 0
#endif
layout(std430, set = 0, binding = WIRE_BLOCK_BINDING) readonly buffer WireBlock { float words[552]; } wireBlock;

const int kWireRows = 68;
const int kWireColumns = 256;
const float kColumnWidth = 288.0 / 255.0;
const float kRowDepth = 3.0;
const vec3 kWireEye = vec3(-12.0, 31.0, 12.0);

mat4 wireViewProjection() {
  mat4 m;
  for (int c = 0; c < 4; ++c) {
    m[c] = vec4(wireBlock.words[48 + 4 * c], wireBlock.words[49 + 4 * c], wireBlock.words[50 + 4 * c],
                wireBlock.words[51 + 4 * c]);
  }
  return m;
}
float wireSeconds() { return wireBlock.words[370]; }
float wireLoudness() { return wireBlock.words[371]; }

float wireX(float column) { return kColumnWidth * column - 144.0; }
float wireZ(float row) { return -(kRowDepth * row + 2.0); }
// The ground curves away like a ball's surface.
float wireDrop(float row) {
  const float distance = kRowDepth * row + 2.0;
  return distance * distance / 560.0;
}
