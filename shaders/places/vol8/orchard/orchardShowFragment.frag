#version 460
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The orchard's picture on the screen: a soft film-like curve that keeps the low sun's glow from clipping and
// lifts the shade a little, and a faint darkening towards the corners.
layout(set = 0, binding = 96) uniform texture2D orchardPicture;
layout(set = 0, binding = 160) uniform sampler orchardLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 seen = max(texture(sampler2D(orchardPicture, orchardLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec2 centred = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.25 * dot(centred, centred);
  colour = vec4(filmShoulder(seen * 0.95 * vignette), 1.0);
}
