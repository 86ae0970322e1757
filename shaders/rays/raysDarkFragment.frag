#version 460
// What a traced place shows before its first picture is ready: a dark screen.
layout(location = 0) out vec4 colour;
void main() { colour = vec4(0.0, 0.0, 0.0, 1.0); }
