// The Shellfield's uniform block: the frame's values with the place's own laid over them, and the haze the far
// lattice sinks into.
#ifndef SHELL_BLOCK_BINDING
#define SHELL_BLOCK_BINDING 0
#endif
layout(std430, set = 0, binding = SHELL_BLOCK_BINDING) readonly buffer ShellfieldBlock { float words[552]; } shell;

float shellTime() { return shell.words[0]; }
float shellAspect() { return max(shell.words[6], 1e-3); }
float shellLevel() { return shell.words[8]; }
vec3 shellEye() { return vec3(shell.words[64], shell.words[65], shell.words[66]); }
ivec2 shellFirstNode() { return ivec2(round(shell.words[84]), round(shell.words[85])); }
float shellHorizon() { return shell.words[94]; }

mat4 shellViewProjection() {
  mat4 m;
  for (int column = 0; column < 4; ++column) {
    m[column] = vec4(shell.words[48 + 4 * column], shell.words[49 + 4 * column], shell.words[50 + 4 * column],
                     shell.words[51 + 4 * column]);
  }
  return m;
}

// The night the lattice fades into far off: violet at the horizon.
const vec3 kShellHaze = vec3(0.018, 0.010, 0.040);

float shellHazeAt(vec3 point) { return smoothstep(18.0, 46.0, distance(point.xz, shellEye().xz)); }

