#version 460
// A quarter grey, opaque.
layout(location = 0) out vec4 colour;
void main() { colour = vec4(0.25, 0.25, 0.25, 1.0); }
