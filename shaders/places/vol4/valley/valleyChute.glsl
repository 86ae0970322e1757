// The parachutist: a small dark figure falling, then hanging under a striped canopy that opens over a second or
// so, and fading once down on the land.
#include "valleyLive.glsl"

#if VALLEY_VERTEX
layout(location = 0) out vec2 local;
layout(location = 1) out float range;

void main() {
  const vec2 land = vec2(valley.v[172], valley.v[174]);
  local = quadCorner(gl_VertexIndex);
  const vec3 world = vec3(land.x, landTop(land) + valley.v[173], land.y) + vec3(local.x * 4.5, local.y * 4.5 + 3.5, 0.0);
  range = length(world - kEye);
  gl_Position = clipOf(world);
}
#else
layout(location = 0) in vec2 local;
layout(location = 1) in float range;
layout(location = 0) out vec4 colour;

void main() {
  const float open = valley.v[176], gone = valley.v[177];
  // Fading out through a fine stipple, so no blending is needed.
  const float stipple = fract(sin(dot(floor(gl_FragCoord.xy), vec2(12.9898, 78.233))) * 43758.5453);
  if (stipple < gone || behindLand(range)) discard;
  vec3 albedo = vec3(0.0);
  const vec2 body = (local - vec2(0.0, -0.72)) / vec2(0.07, 0.2);
  if (dot(body, body) < 1.0) {
    albedo = vec3(0.1, 0.1, 0.12);
  } else if (open > 0.05) {
    const vec2 canopy = (local - vec2(0.0, 0.45)) / vec2(0.95 * open, 0.45 * open);
    const bool dome = dot(canopy, canopy) < 1.0 && canopy.y > 0.0;
    const float across = local.x / max(0.95 * open, 0.01);
    const bool line = abs(local.x - mix(0.0, across * 0.95 * open, (local.y + 0.62) / 1.07)) < 0.02 &&
                      local.y > -0.62 && local.y < 0.45;
    if (dome) albedo = fract(across * 3.0) < 0.5 ? vec3(0.9, 0.15, 0.1) : vec3(0.95, 0.92, 0.85);
    else if (line) albedo = vec3(0.2);
  }
  if (albedo == vec3(0.0)) discard;
  colour = vec4(hazed(lit(albedo, vec3(0.0, 0.3, -0.95)), range), 1.0);
}
#endif
