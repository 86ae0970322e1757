#version 460
// Samples a picture through the device's fixed sampler, and reads a buffer: the resources of an ordinary draw.
layout(std430, set = 0, binding = 16) readonly buffer Tint { vec4 tint; } testTint;
layout(set = 0, binding = 96) uniform texture2D testPicture;
layout(set = 0, binding = 160) uniform sampler testLinear;
layout(location = 0) out vec4 colour;
void main() { colour = testTint.tint * texture(sampler2D(testPicture, testLinear), gl_FragCoord.xy / 64.0); }
