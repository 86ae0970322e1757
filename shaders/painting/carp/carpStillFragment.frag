#version 460
// A still tile: the whole kept print, copied pixel for pixel, on its paper.
#extension GL_GOOGLE_include_directive : require
#include "carpPrint.glsl"
layout(set = 0, binding = 96) uniform texture2D keptPrint;
layout(set = 0, binding = 161) uniform sampler keptNearest;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 kept = texelFetch(sampler2D(keptPrint, keptNearest), ivec2(gl_FragCoord.xy), 0).rgb;
  colour = vec4(onPaper(kept, gl_FragCoord.xy), 1.0);
}
