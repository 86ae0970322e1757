#version 460
// Before the first frame is traced: the dim blue of a harbour at dawn.
layout(location = 0) out vec4 colour;

void main() { colour = vec4(0.05, 0.06, 0.09, 1.0); }
