#version 460
// The Spark's lights onto the screen: the high-range surface in texture slot 0 brought into range with a soft
// shoulder that keeps the hottest points white rather than clipping their colour, the faint glow of the whole
// net lifted a little, and the corners darkened like a night sky seen through a lens.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(set = 0, binding = 96) uniform texture2D sparkLights;
layout(set = 0, binding = 160) uniform sampler sparkLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// A filmic shoulder: linear near black, easing towards 1, and hot channels bleeding into white.
vec3 shoulder(vec3 light) {
  const vec3 eased = light / (1.0 + light);
  const float hot = max(max(light.r, light.g), light.b);
  return mix(eased, vec3(eased.r + eased.g + eased.b) / 3.0, smoothstep(2.0, 12.0, hot) * 0.6);
}

void main() {
  const vec3 light = texture(sampler2D(sparkLights, sparkLinear), pictureCoordinate).rgb;
  const float aspect = max(frame.words[6], 1e-3);
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const float vignette = 1.0 - 0.45 * smoothstep(0.25, 1.1, length(centred));
  colour = vec4(shoulder(light * 1.4) * vignette, 1.0);
}
