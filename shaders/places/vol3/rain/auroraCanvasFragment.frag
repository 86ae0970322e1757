#version 460
// The canvas carried from frame to frame: the previous canvas, drawn a touch away from the wandering focus (so
// old light drifts outwards from it like mist; the linear sampler softens it a little on the way), fades by the frame's factor; this frame's
// drops go over it, brighter near the focus. Before a picture has been shown there is nothing to carry.
// Block: fade, drift, shown, -, focus x, focus y (picture coordinates), focus sharpness, -.
layout(std430, set = 0, binding = 16) readonly buffer CanvasBlock { float words[8]; } block;
layout(set = 0, binding = 96) uniform texture2D previousCanvas;
layout(set = 0, binding = 97) uniform texture2D dropPicture;
layout(set = 0, binding = 160) uniform sampler canvasLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float fade = block.words[0];
  const float drift = block.words[1];
  const float shown = block.words[2];
  const vec2 focus = vec2(block.words[4], block.words[5]);
  const float sharpness = block.words[6];
  const vec2 toFocus = focus - pictureCoordinate;
  const vec2 from = pictureCoordinate + toFocus * drift * sharpness;
  const vec3 previous = max(texture(sampler2D(previousCanvas, canvasLinear), from).rgb, vec3(0.0));
  const vec3 drops = texture(sampler2D(dropPicture, canvasLinear), pictureCoordinate).rgb;
  const float nearFocus = exp(-sharpness * dot(toFocus, toFocus));
  const vec3 carried = shown * previous * fade;
  colour = vec4(carried / (1.0 + 0.05 * carried) + drops * (0.8 + 0.7 * nearFocus), 1.0);
}
