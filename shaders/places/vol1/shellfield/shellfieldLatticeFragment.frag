#version 460
// A neon tube: its colour burning brightest along the side facing the eye, with a white-hot core, sinking into
// the haze far off.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define SHELL_BLOCK_BINDING 16
#include "shellfieldBlock.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 tubeColour;
layout(location = 2) in vec3 around;
layout(location = 0) out vec4 colour;

void main() {
  const float facing = abs(dot(normalize(around), normalize(shellEye() - worldPoint)));
  const vec3 neon = tubeColour * (0.9 + 1.6 * facing) + vec3(0.35) * pow(facing, 6.0);
  colour = vec4(mix(neon, kShellHaze, shellHazeAt(worldPoint)), 1.0);
}
