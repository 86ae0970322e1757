#version 460
// A drop: a bright round head fading softly to its quad's edge. Added onto the drops' picture, so overlapping
// drops brighten each other. The canvas carries each frame's drops on for about half a second, some thirty
// frames, and the drop's fall through them draws its streak; so one frame's light is a small share of what the
// eye sees of a drop.
layout(location = 0) in vec2 dropOffset;
layout(location = 1) flat in vec3 dropColour;
layout(location = 0) out vec4 colour;

void main() {
  const float reach = dot(dropOffset, dropOffset);
  const float head = exp(-6.0 * reach) * (1.0 - smoothstep(1.0, 1.69, reach));
  colour = vec4(dropColour * (0.3 * head), 0.0);
}
