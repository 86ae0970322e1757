#version 460
// The last canvas under this frame's strokes: drawn a little larger by the flight step, so that the echoes fly
// out towards the viewer with the sticks, and faded by the frame's time so that a trail lasts about a quarter of a
// second. The light the strokes laid down last frame (its share is kept in alpha) is carried on only as a faint
// echo of itself: carried whole, a stick moving with the music would leave each frame's place nearly as bright as
// the one it is in now, and its ends would rule a flat, hard-edged sheet across the picture in which the stick
// itself is lost. The echoes are softened a little each frame, read from four points round each pixel, so that
// the older they are the softer they lie. Bright light is carried a little less than faint light, so that a stick
// standing still settles at a pastel glow instead of burning white. Without a finished last picture there is
// nothing to carry: the canvas starts dark.
layout(std430, set = 0, binding = 16) readonly buffer SticksBlock { float words[1016]; } sticks;
layout(set = 0, binding = 96) uniform texture2D lastCanvas;
layout(set = 0, binding = 160) uniform sampler lastLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kEchoShare = 0.05;  // how much of a stroke's light its first echo keeps

void main() {
  const float flightStep = sticks.words[5];
  const float decay = pow(sticks.words[6], 4.0);
  const float history = sticks.words[7];
  const vec2 at = 0.5 + (pictureCoordinate - 0.5) / (1.0 + flightStep);
  const vec2 step = 1.25 / vec2(textureSize(sampler2D(lastCanvas, lastLinear), 0));
  const vec4 last = 0.25 * (texture(sampler2D(lastCanvas, lastLinear), at + step) +
                            texture(sampler2D(lastCanvas, lastLinear), at - step) +
                            texture(sampler2D(lastCanvas, lastLinear), at + vec2(step.x, -step.y)) +
                            texture(sampler2D(lastCanvas, lastLinear), at - vec2(step.x, -step.y)));
  const vec3 light = max(last.rgb, vec3(0.0));
  const float brightest = max(max(light.r, light.g), light.b);
  const float fresh = brightest > 1e-5 ? clamp(last.a / brightest, 0.0, 1.0) : 0.0;
  const vec3 kept = light * (1.0 - fresh * (1.0 - kEchoShare));
  colour = vec4(history * kept * decay / (1.0 + 0.25 * kept), 0.0);
}
