#version 460
// The converged room on the screen: exposed, its highlights rolled off as film does so that the flames keep
// their colour, and a faint vignette.
layout(std430, set = 0, binding = 16) readonly buffer Block { vec4 exposure; } block;
layout(set = 0, binding = 96) uniform texture2D room;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
  const vec3 c = texture(sampler2D(room, linearClamp), pictureCoordinate).rgb * block.exposure.x * 1.6;
  const vec2 centred = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.35 * smoothstep(0.25, 0.75, length(centred));
  colour = vec4(filmic(c * vignette), 1.0);
}
