#version 460
// Declares a picture at a fragment binding, which a vertex function may not.
layout(set = 0, binding = 100) uniform texture2D testWrongPlace;
layout(set = 0, binding = 160) uniform sampler testLinear;
void main() {
  gl_Position = textureLod(sampler2D(testWrongPlace, testLinear), vec2(0.5), 0.0);
}
