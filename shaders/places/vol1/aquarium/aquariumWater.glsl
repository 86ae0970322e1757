// The water's surface: twenty-four travelling waves of the waves block (scale, last scale, 0, 0, then per wave
// direction x, z, wavenumber, angular frequency, amplitude, phase now, phase last, 0). Answers the surface's
// rise above its rest level and its slope along x and z.
const float kSurfaceLevel = 0.46;

vec3 waterAt(vec2 p) {
  float rise = 0.0;
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 24; ++i) {
    const int b = 4 + 8 * i;
    const vec2 direction = vec2(waves.words[b], waves.words[b + 1]);
    const float k = waves.words[b + 2], amplitude = waves.words[b + 4] * waves.words[0];
    const float angle = k * dot(direction, p) + waves.words[b + 5];
    rise += amplitude * sin(angle);
    slope += amplitude * k * cos(angle) * direction;
  }
  return vec3(rise, slope);
}

vec3 waterNormal(vec2 p) {
  const vec3 w = waterAt(p);
  return normalize(vec3(-w.y, 1.0, -w.z));
}
