// The light the Falls' surfaces share: a warm low sun, a cool sky fill, and fog towards the horizon.

vec3 cascadeLit(vec3 albedo, vec3 normal, vec3 position, CascadeBlock block) {
  const vec3 sun = normalize(block.sun);
  const float direct = max(dot(normal, sun), 0.0);
  const float fill = 0.5 + 0.5 * normal.y;
  // The last light from the horizon behind the viewer, so the faces that look out are not black.
  const float front = max(dot(normal, normalize(vec3(0.3, 0.35, 1.0))), 0.0);
  return albedo * (vec3(1.0, 0.62, 0.36) * direct * 1.3 + vec3(0.07, 0.09, 0.16) * fill +
                   vec3(0.20, 0.15, 0.14) * front);
}

vec3 cascadeFogged(vec3 lit, vec3 position, CascadeBlock block) {
  const vec3 toPoint = position - block.eye;
  const float distance = length(toPoint);
  const float fog = 1.0 - exp(-distance * block.fog);
  return mix(lit, cascadeSky(toPoint / max(distance, 1e-4), block), fog);
}
