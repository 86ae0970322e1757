#version 460
#extension GL_GOOGLE_include_directive : require
// The night outside seen past the compartment drawn down from its stored picture, whose alpha says how much of
// the night it hides and whose light already holds the glass's reflection.
#include "trainNight.glsl"

layout(set = 0, binding = 96) uniform texture2D drawnDown;
layout(set = 0, binding = 160) uniform sampler drawnLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec4 room = texture(sampler2D(drawnDown, drawnLinear), pictureCoordinate);
  colour = vec4(nightOutside(windowPoint(pictureCoordinate)) * (1.0 - room.a) + room.rgb, 1.0);
}
