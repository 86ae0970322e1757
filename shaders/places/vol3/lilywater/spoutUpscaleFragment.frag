#version 460
// The pond picture stretched over the screen as the ground the dabs are painted on, its colours a little
// thinned and the canvas's weave showing through.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_FRAME_BINDING 16
#include "spoutFrame.glsl"
layout(set = 0, binding = 96) uniform texture2D pond;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 seen = texture(sampler2D(pond, linearClamp), pictureCoordinate).rgb;
  const vec2 pixel = pictureCoordinate * vec2(frame.width, frame.height);
  const float weave = 0.5 + 0.25 * (sin(pixel.x * 1.9) + sin(pixel.y * 1.7));
  const vec3 canvas = vec3(0.93, 0.9, 0.82);
  colour = vec4(mix(seen, canvas, 0.04) * (0.97 + 0.05 * weave), 1.0);
}
