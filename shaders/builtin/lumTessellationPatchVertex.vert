#version 460
// A tessellated draw draws one vertex a patch: the vertex index, bits unchanged, is the patch number.
layout(location = 0) out uint patchNumber;

void main() { patchNumber = uint(gl_VertexIndex); }
