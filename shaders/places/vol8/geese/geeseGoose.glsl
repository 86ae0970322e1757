// A goose's colour at a point: the zone's plumage (brown-grey back, pale breast, black neck and tail, white chin
// strap, grey under the wings, dark primaries) in the sunset's light, rimmed with the sun's colour where the
// surface turns away from the eye, and hazed toward the sky's horizon colour with distance.
vec3 plumage(int zone) {
  if (zone == 0) return vec3(0.3, 0.24, 0.18);
  if (zone == 1) return vec3(0.62, 0.55, 0.46);
  if (zone == 2) return vec3(0.035, 0.03, 0.03);
  if (zone == 3) return vec3(0.9, 0.88, 0.84);
  if (zone == 4) return vec3(0.42, 0.4, 0.38);
  return vec3(0.13, 0.1, 0.08);
}

vec3 gooseColour(vec3 point, vec3 normal, int zone) {
  const vec3 toEye = normalize(eyePoint() - point);
  vec3 n = normalize(normal);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 colour = plumage(zone) * sunsetLight(n);
  const float distance = length(point - eyePoint());
  // A thin warm rim where the low sun grazes the feathers, seen only on geese near enough to show it.
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 4.0) * exp(-distance / 60.0);
  colour += kSunColour * rim * 0.25 * max(dot(-toEye, sunDirection()) + 0.2, 0.0);
  // Far geese fade a little toward the dusky air, staying darker than the sky behind them.
  const vec3 air = sunsetSky(normalize(vec3(-toEye.x, 0.02, -toEye.z))) * 0.35;
  return mix(colour, air, 1.0 - exp(-distance / 1500.0));
}
