#version 460
// A moving tile drawn from stage 2 of the kept print: the boat and the walkers over the kept river and road, and
// everything in front of them.
#extension GL_GOOGLE_include_directive : require
#include "carpPrint.glsl"
layout(set = 0, binding = 96) uniform texture2D behindPicture;
layout(set = 0, binding = 161) uniform sampler keptNearest;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 behind = texelFetch(sampler2D(behindPicture, keptNearest), ivec2(gl_FragCoord.xy), 0).rgb;
  colour = vec4(onPaper(fromStage(behind, carpPlace(gl_FragCoord.xy), 2), gl_FragCoord.xy), 1.0);
}
