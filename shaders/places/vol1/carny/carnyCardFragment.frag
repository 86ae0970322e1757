#version 460
// The dancer's card: its portrait cut out of the card (only the figure is drawn), faded by its visibility, lit
// a little by the booth's header bulbs.
#extension GL_GOOGLE_include_directive : require
#define CARNY_BLOCK_BINDING 16
#include "carnyShared.glsl"
layout(set = 0, binding = 96) uniform texture2D portrait;
layout(set = 0, binding = 160) uniform sampler portraitLinear;
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 localPoint;
layout(location = 3) in vec3 localNormal;
layout(location = 4) flat in vec4 surface;
layout(location = 5) flat in vec4 paint;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 at = vec2(localPoint.x + 0.5, 1.0 - localPoint.y);
  const vec4 drawn = textureLod(sampler2D(portrait, portraitLinear), at, 0.0);
  if (drawn.a * paint.w < 0.4) discard;
  const vec3 figure = drawn.rgb / max(drawn.a, 1e-3);
  colour = vec4(figure * (0.75 + 0.25 * carnyChase(0.0)), 1.0);
}
