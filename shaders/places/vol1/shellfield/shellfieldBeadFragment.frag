#version 460
// A bead: a bright knot of its node's colour where the tubes meet.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define SHELL_BLOCK_BINDING 16
#include "shellfieldBlock.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 beadColour;
layout(location = 2) in vec3 surfaceNormal;
layout(location = 0) out vec4 colour;

void main() {
  const float facing = max(dot(normalize(surfaceNormal), normalize(shellEye() - worldPoint)), 0.0);
  const vec3 bead = beadColour * (1.6 + 2.4 * facing) + vec3(0.6) * pow(facing, 4.0);
  colour = vec4(mix(bead, kShellHaze, shellHazeAt(worldPoint)), 1.0);
}
