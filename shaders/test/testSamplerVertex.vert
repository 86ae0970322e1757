#version 460
// Reads the vertex pictures (32) and the sampler at 160 that the fragment function reads too.
layout(set = 0, binding = 32) uniform texture2D testHeights;
layout(set = 0, binding = 160) uniform sampler testLinear;
void main() {
  gl_Position = vec4(textureLod(sampler2D(testHeights, testLinear), vec2(0.5), 0.0).xy, 0.0, 1.0);
}
