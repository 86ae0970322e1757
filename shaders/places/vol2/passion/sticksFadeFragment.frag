#version 460
// The last canvas under this frame's strokes: drawn a little larger by the flight step, so that the echoes fly
// out towards the viewer with the sticks, and faded by the frame's time so that a trail lasts about a third of a
// second. Bright light is carried a little less than faint light, so that a stick standing still (drawn at the
// same place frame after frame) settles at a pastel glow instead of burning white. Without a finished last
// picture there is nothing to carry: the canvas starts dark.
layout(std430, set = 0, binding = 16) readonly buffer SticksBlock { float words[1016]; } sticks;
layout(set = 0, binding = 96) uniform texture2D lastCanvas;
layout(set = 0, binding = 160) uniform sampler lastLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const float flightStep = sticks.words[5];
  const float decay = pow(sticks.words[6], 3.0);
  const float history = sticks.words[7];
  const vec2 at = 0.5 + (pictureCoordinate - 0.5) / (1.0 + flightStep);
  const vec3 last = max(texture(sampler2D(lastCanvas, lastLinear), at).rgb, vec3(0.0));
  colour = vec4(history * last * decay / (1.0 + 0.25 * last), 1.0);
}
