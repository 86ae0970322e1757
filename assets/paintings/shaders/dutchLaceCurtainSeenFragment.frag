#version 460
// Which of the curtain's triangles the eye sees at each pixel of its box, counted from 1 (0: none), so that the
// live draw can find the cloth's own place, fold and lace there.
layout(location = 0) out uint seenTriangle;
void main() { seenTriangle = uint(gl_PrimitiveID) + 1u; }
