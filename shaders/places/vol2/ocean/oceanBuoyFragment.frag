#version 460
// The buoy's paint: red with a white band, its cage and lamp dark, the lamp flashing once a period; weathered
// a little along the waterline.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 16
#include "oceanShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 shapePoint;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 red = vec3(0.58, 0.10, 0.08), white = vec3(0.88, 0.86, 0.80), iron = vec3(0.06, 0.06, 0.07);
  const vec3 p = shapePoint;
  vec3 paint = red;
  if (abs(p.y - 0.15) < 0.07) paint = white;
  if (p.y > 0.86) paint = iron;
  if (p.y > 0.995) paint = vec3(0.9, 0.75, 0.4);
  if (p.y < -0.3) paint = mix(red * 0.5, vec3(0.12, 0.16, 0.1), smoothstep(-0.3, -0.45, p.y));
  vec3 n = normalize(worldNormal);
  const vec3 toPoint = worldPoint - ocean.eye;
  const float distance = length(toPoint);
  const vec3 dir = toPoint / distance;
  if (dot(n, dir) > 0.0) n = -n;
  const vec3 sun = sunDirection();
  const float light = max(dot(n, sun), 0.0);
  vec3 lit = paint * (vec3(1.0, 0.93, 0.82) * light * ocean.sun.w + mix(vec3(0.05, 0.08, 0.1), vec3(0.3, 0.4, 0.55),
                                                                       0.5 + 0.5 * n.y));
  lit += vec3(1.0) * pow(max(dot(n, normalize(sun - dir)), 0.0), 40.0) * 0.3 * light;
  const float period = max(ocean.buoy.y, 0.1);
  const float flash = smoothstep(0.25, 0.0, mod(ocean.time, period)) * step(0.995, p.y);
  lit += vec3(1.0, 0.75, 0.3) * flash * 12.0;
  colour = vec4(withHaze(lit, distance, dir), 1.0);
}
