#version 450
// A vertex function, asked for as a kernel by the refusal tests.
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
