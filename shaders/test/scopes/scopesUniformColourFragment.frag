#version 460
// The colour the draw's uniform block holds.
layout(std430, set = 0, binding = 16) readonly buffer Colour { vec4 colour; } scopesColour;
layout(location = 0) out vec4 colour;
void main() { colour = scopesColour.colour; }
