#version 460
// Empties the words the drops gather their drag on the mist in.
layout(local_size_x = 256) in;
layout(std430, set = 0, binding = 1) buffer Pull { uint words[]; } pull;

void main() {
  const uint at = gl_GlobalInvocationID.x;
  if (at < 322560u) pull.words[at] = 0u;
}
