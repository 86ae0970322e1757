#version 460
// The lobby's background: the top colour at the top border easing into the bottom colour at the bottom border.
layout(std430, set = 0, binding = 16) readonly buffer LobbyQuad {
  vec4 placement;
  vec4 shape;
  vec4 colour;   // at the top
  vec4 colour2;  // at the bottom
  vec4 videoRect;
  vec4 shadow;
} lobbyQuad;
layout(location = 0) in vec2 quadOffset;
layout(location = 1) in vec2 quadCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float down = smoothstep(0.0, 1.0, clamp(quadCoordinate.y, 0.0, 1.0));
  colour = mix(lobbyQuad.colour, lobbyQuad.colour2, down);
}
