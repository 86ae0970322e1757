#version 460
// The previous picture under this frame's strands: drawn a little towards the centre (0.996 of its size, so the
// trails stream outwards as the strands come towards the eye), faded (below), and cooled a touch
// (the blue fades 1.007 times slower, never past the decay of a still picture) so old trails turn to blue.
// Before a picture has been shown there is nothing to feed back: the canvas stays dark.
layout(std430, set = 0, binding = 16) readonly buffer BraidBlock { float words[552]; } braid;
layout(set = 0, binding = 96) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler previousLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
// What a trail loses each frame on top of its fading.
const float kLastGlimmer = 0.02;
void main() {
  const float zoom = braid.words[19];
  const float cooling = braid.words[20];
  const float decay = braid.words[21];
  const float shown = braid.words[22];
  const vec2 at = 0.5 + (pictureCoordinate - 0.5) * zoom;
  const vec3 previous = max(texture(sampler2D(previousPicture, previousLinear), at).rgb, vec3(0.0));
  // A strand that barely moves, as in silence, takes its light on the same pixels frame after frame. Were that
  // light kept, the trail beneath would grow far brighter than the strand and take many frames to fade, streaming
  // outwards all the while: a sheet. So what is fed back is held to the brightness of one full light, its hue
  // kept, and every trail loses a last glimmer each frame, so that it ends a few frames behind its strand.
  const vec3 held = previous / max(1.0, max(previous.r, max(previous.g, previous.b)));
  // The trails fade at the frame's decay to the sixth: long enough to stream outwards behind each strand, short
  // enough that a swaying strand leaves a trail rather than a sheet.
  const float trail = pow(decay, 6.0);
  const vec3 faded = held * vec3(trail, trail, min(trail * cooling, 0.995));
  colour = vec4(shown * max(faded - kLastGlimmer, vec3(0.0)), 1.0);
}
