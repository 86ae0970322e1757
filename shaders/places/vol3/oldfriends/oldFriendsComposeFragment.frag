#version 460
// 1MM onto the screen: the families' light over a deep blue-black field that breathes a little with the low
// band, brought into range with a soft shoulder on its brightest channel (so a bright family keeps its hue rather
// than paling to white) and darkened at the corners.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(set = 0, binding = 96) uniform texture2D flockCanvas;
layout(set = 0, binding = 160) uniform sampler flockLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float aspect = max(frame.words[6], 1e-3);
  const float low = clamp(frame.words[9], 0.0, 1.0);
  const vec3 light = max(texture(sampler2D(flockCanvas, flockLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const vec3 field = vec3(0.004, 0.005, 0.014) * (1.0 + 0.6 * low) * (1.0 - 0.5 * length(centred));
  const float vignette = 1.0 - 0.35 * smoothstep(0.35, 1.1, length(centred));
  const vec3 shown = (field + light) * 1.2;
  const float brightest = max(max(shown.r, shown.g), shown.b);
  colour = vec4(shown / (1.0 + brightest) * vignette, 1.0);
}
