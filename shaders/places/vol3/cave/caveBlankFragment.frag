#version 460
// The cave before its wall is drawn: one flat colour.
layout(std430, set = 0, binding = 16) readonly buffer Blank { vec4 colour; } blank;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(blank.colour.rgb, 1.0); }
