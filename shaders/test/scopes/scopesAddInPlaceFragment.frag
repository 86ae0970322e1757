#version 460
// Reads its own colour target in place and adds a quarter to the red channel.
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput scopesBelow;
layout(location = 0) out vec4 colour;
void main() { colour = subpassLoad(scopesBelow) + vec4(0.25, 0.0, 0.0, 0.0); }
