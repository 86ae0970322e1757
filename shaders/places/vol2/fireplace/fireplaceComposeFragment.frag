#version 460
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The converged room on the screen: exposed, its highlights rolled off as film does so that the flames keep
// their colour, and a faint vignette.
layout(std430, set = 0, binding = 16) readonly buffer Block { vec4 exposure; } block;
layout(set = 0, binding = 96) uniform texture2D room;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 c = texture(sampler2D(room, linearClamp), pictureCoordinate).rgb * block.exposure.x * 1.6;
  const vec2 centred = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.35 * smoothstep(0.25, 0.75, length(centred));
  colour = vec4(filmShoulder(c * vignette), 1.0);
}
