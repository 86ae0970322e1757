// The night's light: a deep blue sky that lightens towards the horizon and glows faintly warm over the mainland
// behind the dunes, a low moon with its halo, and the stars and the milky way (for the pictures fine enough to
// hold them).

vec3 moonLight() { return vec3(0.62, 0.70, 0.88); }
vec3 skyLight() { return vec3(0.006, 0.009, 0.018); }

vec3 skyRadiance(vec3 dir, SandScene s) {
  const float up = max(dir.y, 0.0);
  vec3 sky = mix(vec3(0.014, 0.018, 0.032), vec3(0.0015, 0.0028, 0.008), pow(up, 0.45));
  // The towns across the sound light the sky over the land a little.
  sky += vec3(0.016, 0.010, 0.005) * exp(-up * 9.0) * smoothstep(0.3, -0.9, dir.z);
  const float m = max(dot(dir, moonDirection(s)), 0.0);
  sky += vec3(0.16, 0.18, 0.22) * (0.5 * pow(m, 400.0) + 0.08 * pow(m, 24.0) + 0.02 * pow(m, 4.0));
  return sky;
}

vec3 moonDisc(vec3 dir, SandScene s) {
  const float m = dot(dir, moonDirection(s));
  const float radius = 0.0085;
  const float r = sqrt(max(0.0, 2.0 * (1.0 - m))) / radius;
  if (r >= 1.0) return vec3(0.0);
  const vec2 spot = vec2(r, 0.0);
  const float maria = 0.82 + 0.18 * noise2(vec2(acos(clamp(m, -1.0, 1.0)) * 900.0, dir.x * 300.0), 0x4D4F4F4Eu);
  return vec3(7.0, 6.8, 6.2) * maria * (0.75 + 0.25 * sqrt(1.0 - r * r)) * smoothstep(1.0, 0.9, spot.x);
}

// Stars in cells of a tenth of a degree, one in a few hundred lit, with the milky way's band across the south.
vec3 starField(vec3 dir) {
  if (dir.y <= 0.0) return vec3(0.0);
  const float azimuth = atan(dir.z, dir.x), elevation = asin(clamp(dir.y, -1.0, 1.0));
  const vec2 cellAt = vec2(azimuth * cos(elevation), elevation) / 0.0021;
  const ivec2 cell = ivec2(floor(cellAt));
  const vec2 inCell = cellAt - vec2(cell);
  const float lit = sandHash2(cell, 0x53544152u);
  const vec3 band = normalize(vec3(0.3, 0.55, -0.78));
  const float milky = exp(-pow(dot(dir, band) / 0.2, 2.0));
  const float threshold = 0.994 - 0.012 * milky;
  vec3 light = vec3(0.004, 0.0045, 0.007) * milky * (0.5 + noise2(vec2(azimuth, elevation) * 18.0, 0x4D494C4Bu));
  if (lit > threshold) {
    const vec2 where = vec2(sandHash2(cell, 0x58585858u), sandHash2(cell, 0x59595959u));
    const float spot = exp(-dot(inCell - where, inCell - where) / 0.04);
    const float bright = pow((lit - threshold) / (1.0 - threshold), 3.0) * 1.2 + 0.05;
    const float warm = sandHash2(cell, 0x434F4C52u);
    light += spot * bright * mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.65), warm) * smoothstep(0.0, 0.12, dir.y);
  }
  return light;
}
