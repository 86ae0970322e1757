#version 460
// The middle of a picture, sampled through the device's first fixed sampler.
layout(set = 0, binding = 96) uniform texture2D scopesPicture;
layout(set = 0, binding = 160) uniform sampler scopesSampler;
layout(location = 0) out vec4 colour;
void main() { colour = texture(sampler2D(scopesPicture, scopesSampler), vec2(0.5)); }
