#version 460
// The room and the toy as last drawn, put back pixel for pixel with their depth, so that the beads drawn after
// them hide behind the wires and the base as they would behind the mesh itself.
layout(set = 0, binding = 96) uniform texture2D keptColour;
layout(set = 0, binding = 97) uniform texture2D keptDepth;
layout(set = 0, binding = 161) uniform sampler keptNearest;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const ivec2 texel = ivec2(gl_FragCoord.xy);
  colour = texelFetch(sampler2D(keptColour, keptNearest), texel, 0);
  gl_FragDepth = texelFetch(sampler2D(keptDepth, keptNearest), texel, 0).r;
}
