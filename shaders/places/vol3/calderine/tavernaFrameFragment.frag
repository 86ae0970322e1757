#version 460
// The frame: the baked terrace, warmed a little by the lanterns' glow on the kick and the hats, and darkened
// towards the corners.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 16
#include "taverna.glsl"
layout(set = 0, binding = 96) uniform texture2D baked;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 terrace = texture(sampler2D(baked, linearClamp), pictureCoordinate).rgb;
  const float glow = block.rows[89].z + block.rows[90].z;
  const vec2 fromCentre = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.55 * dot(fromCentre, fromCentre);
  colour = vec4(terrace * vignette * (1.0 + vec3(0.8, 0.45, 0.2) * glow), 1.0);
}
