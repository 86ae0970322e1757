#version 460
#extension GL_EXT_nonuniform_qualifier : require
// Arrays of pictures: one indexed by constants, one by a value from a buffer, one non-uniformly, one of arrays.
layout(std430, set = 0, binding = 16) readonly buffer Choice { uint index; } testChoice;
layout(set = 0, binding = 96) uniform texture2D testConstant[4];
layout(set = 0, binding = 100) uniform texture2D testVarying[4];
layout(set = 0, binding = 104) uniform texture2D testNonUniform[4];
layout(set = 0, binding = 108) uniform texture2D testGrid[4][3];
layout(set = 0, binding = 165) uniform sampler testNearest;
layout(set = 0, binding = 160) uniform sampler testLinear;
layout(set = 0, binding = 120) uniform texture2D testShadow;
layout(set = 0, binding = 161) uniform samplerShadow testCompare;
layout(location = 0) out vec4 colour;
void main() {
  vec2 at = gl_FragCoord.xy / 64.0;
  uint pick = uint(gl_FragCoord.x) % 4u;
  colour = texture(sampler2D(testConstant[1], testLinear), at);
  colour += texture(sampler2D(testConstant[1], testNearest), at);
  colour += texture(sampler2D(testConstant[2], testLinear), at);
  colour += texture(sampler2D(testVarying[testChoice.index], testLinear), at);
  colour += texture(sampler2D(testNonUniform[nonuniformEXT(pick)], testLinear), at);
  colour += texture(sampler2D(testGrid[2][1], testLinear), at);
  colour += texture(sampler2DShadow(testShadow, testCompare), vec3(at, 0.5));
}
