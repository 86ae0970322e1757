#version 460
// The trail to the screen: a soft shoulder that keeps bright gas from clipping, and a gentle vignette.
layout(std430, set = 0, binding = 16) readonly buffer NebulaBlock { float words[552]; } nebula;
layout(set = 0, binding = 96) uniform texture2D trail;
layout(set = 0, binding = 160) uniform sampler trailLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 light = max(texture(sampler2D(trail, trailLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(max(nebula.words[6], 0.01), 1.0);
  const float vignette = 1.0 - 0.35 * smoothstep(0.3, 1.1, length(centred));
  colour = vec4(light * 1.25 / (1.0 + 0.3 * light) * vignette, 1.0);
}
