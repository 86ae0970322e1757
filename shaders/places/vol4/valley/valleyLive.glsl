// What the live things share: the land's height under them from the land map, how far the baked view says the
// land lies at a pixel (so a sheep behind a rise or a balloon behind a hill is hidden), the daylight on them and
// the corners of a quad. Define VALLEY_VERTEX 1 in vertex functions, 0 in fragment functions.
#include "valleyScene.glsl"

#if VALLEY_VERTEX
layout(set = 0, binding = 32) uniform texture2D landMapHeights;
layout(set = 0, binding = 160) uniform sampler liveLinear;

float landTop(vec2 land) {
  return onMap(land) ? textureLod(sampler2D(landMapHeights, liveLinear), mapCoordinate(land), 0.0).w : 0.0;
}

// Corner k (0-5) of a quad from (-1, -1) to (1, 1), two triangles.
vec2 quadCorner(int k) {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  return corners[k];
}
#else
layout(set = 0, binding = 96) uniform texture2D liveViewSun;
layout(set = 0, binding = 161) uniform sampler liveNearest;

vec2 viewCoordinate() { return gl_FragCoord.xy / max(vec2(valley.v[86], valley.v[87]), vec2(1.0)); }

// Whether the baked view holds land nearer than `distance` at this pixel, with some slack.
bool behindLand(float distance) {
  const float land = texture(sampler2D(liveViewSun, liveNearest), viewCoordinate()).a;
  return land > 0.0 && distance > land * 1.02 + 3.0;
}

// Daylight on a surface of normal n.
vec3 lit(vec3 albedo, vec3 n) {
  return albedo * (kSkyLight * (0.7 + 0.3 * n.y) + kSunLight * max(dot(n, kTowardSun), 0.0) * 0.8);
}
#endif
