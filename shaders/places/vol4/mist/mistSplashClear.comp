#version 460
// Empties the words the drops gather their splashes on the wave field in.
layout(local_size_x = 256) in;
layout(std430, set = 0, binding = 1) buffer Splash { uint words[]; } splash;

void main() {
  const uint at = gl_GlobalInvocationID.x;
  if (at < 262144u) splash.words[at] = 0u;
}
