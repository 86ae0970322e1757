#version 460
// Reads its own colour target in place and adds a half to red and a quarter to green.
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput framesCheckBelow;
layout(location = 0) out vec4 colour;
void main() { colour = subpassLoad(framesCheckBelow) + vec4(0.5, 0.25, 0.0, 0.0); }
