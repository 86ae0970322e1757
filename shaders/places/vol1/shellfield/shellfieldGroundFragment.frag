#version 460
// The ground: nearly black, its slopes faintly lit by the glow of the lattice above them, so that ridges stand
// dark against the tubes behind them and hide them.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define SHELL_BLOCK_BINDING 16
#include "shellfieldBlock.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 nodeColour;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 normal = normalize(cross(dFdx(worldPoint), dFdy(worldPoint)));
  const float facing = abs(dot(normal, normalize(shellEye() - worldPoint)));
  const vec3 ground = vec3(0.004, 0.004, 0.008) + nodeColour * (0.025 + 0.03 * facing);
  colour = vec4(mix(ground, kShellHaze, shellHazeAt(worldPoint)), 0.94);
}
