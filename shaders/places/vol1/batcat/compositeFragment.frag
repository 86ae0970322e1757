#version 460
// BatCat's half-size canvas to the screen: filtered up, given a soft shoulder so the brightest figures keep
// their colour, and set in a faint vignette.
layout(std430, set = 0, binding = 16) readonly buffer BatCatBlock { float words[552]; } batcat;
layout(set = 0, binding = 96) uniform texture2D canvas;
layout(set = 0, binding = 160) uniform sampler canvasLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 light = max(texture(sampler2D(canvas, canvasLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(max(batcat.words[6], 0.01), 1.0);
  const float edge = smoothstep(0.35, 1.2, length(centred));
  const vec3 shown = light / (1.0 + 0.2 * light);
  colour = vec4(shown * (1.0 - 0.45 * edge), 1.0);
}
