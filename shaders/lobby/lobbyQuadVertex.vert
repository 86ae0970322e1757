#version 460
// Every quad of the lobby: two triangles round the quad's centre, in units of half the picture's height, with
// the picture spanning x from -aspect to +aspect and y from -1 at the bottom to +1 at the top.
layout(std430, set = 0, binding = 0) readonly buffer LobbyQuad {
  vec4 placement;  // centre (x, y), half size (x, y)
  vec4 shape;      // picture aspect, corner radius, unused, video aspect
  vec4 colour;
  vec4 colour2;
  vec4 videoRect;
  vec4 shadow;
} lobbyQuad;
// From the quad's centre, in the picture's units; y upwards.
layout(location = 0) out vec2 quadOffset;
// Across the quad: (0, 0) at its top left, (1, 1) at its bottom right.
layout(location = 1) out vec2 quadCoordinate;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                  vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const vec2 offset = corner * lobbyQuad.placement.zw;
  const vec2 point = lobbyQuad.placement.xy + offset;
  gl_Position = vec4(point.x / max(lobbyQuad.shape.x, 1e-6), point.y, 0.0, 1.0);
  quadOffset = offset;
  quadCoordinate = vec2(0.5 + 0.5 * corner.x, 0.5 - 0.5 * corner.y);
}
