#version 460
// The sky behind the terrain: a violet glow along the horizon under deep night, brightening a little with the
// music's low and high bands.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define SHELL_BLOCK_BINDING 16
#include "shellfieldBlock.glsl"
layout(location = 0) in float pictureHeight;
layout(location = 0) out vec4 colour;

void main() {
  const float above = pictureHeight - shellHorizon();
  const vec3 zenith = vec3(0.002, 0.003, 0.014);
  const float lift = 1.0 + 4.0 * clamp(shell.words[9] + shell.words[11], 0.0, 0.5);
  const vec3 glow = vec3(0.09, 0.035, 0.16) * exp(-max(above, 0.0) * 9.0) * lift;
  const vec3 band = vec3(0.20, 0.06, 0.22) * exp(-abs(above) * 60.0);
  colour = vec4(mix(kShellHaze, zenith, smoothstep(0.0, 0.6, above)) + glow + band, 1.0);
}
