#version 460
// The sandpit drawn smaller, stretched over the screen.
layout(set = 0, binding = 96) uniform texture2D sandpit;
layout(set = 0, binding = 160) uniform sampler sandpitLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(texture(sampler2D(sandpit, sandpitLinear), pictureCoordinate).rgb, 1.0); }
