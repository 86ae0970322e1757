#version 460
// Reads a buffer placed at a fragment binding (20), which a vertex function may not.
layout(std430, set = 0, binding = 20) readonly buffer Points { vec4 points[]; } testPoints;
void main() { gl_Position = testPoints.points[gl_VertexIndex]; }
