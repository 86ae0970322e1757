// A biplane lit from above and below, or (VALLEY_SHADOW 1) the shade of one on the land.
#include "valleyLive.glsl"
#include "valleyPlane.glsl"

layout(set = 0, binding = 97) uniform texture2D liveViewRest;
layout(location = 0) in vec2 local;
layout(location = 1) flat in vec4 facing;
layout(location = 2) in float range;
layout(location = 0) out vec4 colour;

void main() {
  const float part = planeFigure(local);
  if (part < 0.5 || behindLand(range)) discard;
#if VALLEY_SHADOW
  const vec4 sun = texture(sampler2D(liveViewSun, liveNearest), viewCoordinate());
  const vec4 rest = texture(sampler2D(liveViewRest, liveNearest), viewCoordinate());
  colour = vec4(hazed(rest.rgb + 0.2 * sun.rgb, range), 1.0);
#else
  const bool leader = facing.w < 0.5;
  vec3 albedo = part == 1.0 ? (leader ? vec3(0.82, 0.74, 0.55) : vec3(0.85, 0.66, 0.08))
                            : (leader ? vec3(0.62, 0.05, 0.03) : vec3(0.05, 0.10, 0.42));
  if (part == 3.0) albedo = vec3(0.12);
  vec3 n = facing.xyz;
  if (n.y < 0.0) n = -n;
  // Seen from below, the underside catches the light off the land.
  colour = vec4(hazed(lit(albedo, n) + albedo * vec3(0.12, 0.14, 0.08), range), 1.0);
#endif
}
