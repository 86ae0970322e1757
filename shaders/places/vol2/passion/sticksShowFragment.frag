#version 460
// The canvas on the screen: the added light of the strokes rolled off by its brightness, keeping its hue, and
// only then paled a little towards white, so that where many echoes cross the colours turn pastel rather than
// clip, over a faint deep-violet night.
layout(std430, set = 0, binding = 16) readonly buffer SticksBlock { float words[1016]; } sticks;
layout(set = 0, binding = 96) uniform texture2D canvas;
layout(set = 0, binding = 160) uniform sampler canvasLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 light = max(texture(sampler2D(canvas, canvasLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec3 night = vec3(0.010, 0.006, 0.022) * (1.2 - 0.4 * length(pictureCoordinate - 0.5));
  const float bright = max(max(light.r, light.g), light.b);
  const float rolled = 1.0 - exp(-1.2 * bright);
  const vec3 hue = bright > 1e-5 ? light / bright : vec3(0.0);
  colour = vec4(night + rolled * mix(hue, vec3(1.0), 0.3 * rolled * rolled), 1.0);
}
