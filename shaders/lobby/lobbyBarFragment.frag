#version 460
// The breathing bar: a thin capsule of the bar colour filling the quad, its rounded ends and edges smoothed
// over one pixel, brightest along its middle line.
layout(std430, set = 0, binding = 16) readonly buffer LobbyQuad {
  vec4 placement;  // centre, half size
  vec4 shape;
  vec4 colour;  // the bar
  vec4 colour2;
  vec4 videoRect;
  vec4 shadow;
} lobbyQuad;
layout(location = 0) in vec2 quadOffset;
layout(location = 1) in vec2 quadCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 halfSize = lobbyQuad.placement.zw;
  const float radius = min(halfSize.x, halfSize.y);
  const vec2 inner = max(abs(quadOffset) - (halfSize - radius), 0.0);
  const float outside = length(inner) - radius;
  const float pixel = max(fwidth(outside), 1e-6);
  const float edge = clamp(0.5 - outside / pixel, 0.0, 1.0);
  const float core = 0.8 + 0.2 * (1.0 - abs(quadOffset.y) / max(halfSize.y, 1e-6));
  const float alpha = lobbyQuad.colour.a * edge;
  colour = vec4(lobbyQuad.colour.rgb * core * alpha, alpha);
}
