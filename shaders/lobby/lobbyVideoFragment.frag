#version 460
// The film panel: the chosen part of the video frame in a rounded rectangle of the video's half size, over a
// soft shadow thrown down and to the right; the quad reaches past the panel so that the shadow has room.
layout(std430, set = 0, binding = 16) readonly buffer LobbyQuad {
  vec4 placement;  // centre, half size of the whole quad
  vec4 shape;      // picture aspect, corner radius, unused, video aspect
  vec4 colour;
  vec4 colour2;    // unused, unused, the video's half width and half height
  vec4 videoRect;  // left, top, width, height in texture coordinates
  vec4 shadow;     // offset x, offset y, softness, strength
} lobbyQuad;
layout(set = 0, binding = 96) uniform texture2D lobbyFilm;
layout(set = 0, binding = 160) uniform sampler lobbyLinear;
layout(location = 0) in vec2 quadOffset;
layout(location = 1) in vec2 quadCoordinate;
layout(location = 0) out vec4 colour;

// Signed distance from a rounded rectangle of half size `halfSize` and corner radius `radius`.
float roundedBox(vec2 point, vec2 halfSize, float radius) {
  const vec2 q = abs(point) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
  const vec2 videoHalf = max(lobbyQuad.colour2.zw, vec2(1e-6));
  const float radius = min(lobbyQuad.shape.y, min(videoHalf.x, videoHalf.y));
  const vec4 shadow = lobbyQuad.shadow;

  const float shadowDistance = roundedBox(quadOffset - shadow.xy, videoHalf, radius);
  const float shadowAlpha = shadow.w * (1.0 - smoothstep(-0.5 * shadow.z, shadow.z, shadowDistance));

  const float panelDistance = roundedBox(quadOffset, videoHalf, radius);
  const float pixel = max(fwidth(panelDistance), 1e-6);
  const float panelAlpha = clamp(0.5 - panelDistance / pixel, 0.0, 1.0);

  const vec2 across = vec2(0.5 + 0.5 * quadOffset.x / videoHalf.x, 0.5 - 0.5 * quadOffset.y / videoHalf.y);
  // Kept half a texel inside the shown part, so that rows or columns outside it never bleed in at its edges.
  const vec2 halfTexel = 0.5 / vec2(textureSize(sampler2D(lobbyFilm, lobbyLinear), 0));
  const vec2 first = lobbyQuad.videoRect.xy;
  const vec2 last = lobbyQuad.videoRect.xy + lobbyQuad.videoRect.zw;
  const vec2 at = clamp(mix(first, last, clamp(across, 0.0, 1.0)), first + halfTexel, max(first + halfTexel, last - halfTexel));
  const vec3 film = texture(sampler2D(lobbyFilm, lobbyLinear), at).rgb;

  // The film over its shadow, both premultiplied.
  const float alpha = panelAlpha + shadowAlpha * (1.0 - panelAlpha);
  colour = vec4(film * panelAlpha, alpha);
}
