// The marsh at sunset: the sky above a far line of trees, and the open water below it, its surface the ten
// waves of the block (the short ones raised by the gust, the long by the wind), cat's-paws of wind scrolling
// across it, and the rings the geese leave, reflecting the sky with the sun's glitter path.
//
// The marsh block after the header: ring entries (x, z, radius, strength) at float 32, wave entries
// (k·cos, k·sin, phase, amplitude) at float 160.

// The far shore's treeline: its height above the horizon as an angle, along the horizontal direction.
float treelineHeight(vec3 direction) {
  const float bearing = atan(direction.x, -direction.z);
  return 0.006 + 0.012 * fbm(vec2(bearing * 14.0 + shaderSeed1(), 0.5), 4) + 0.01 * smoothstep(0.3, 0.9, valueNoise(vec2(bearing * 3.0, shaderSeed0())));
}

// The sky and the far trees along a direction; `clouds` false leaves the clouds out, as the rippled water does.
vec3 marshBackdrop(vec3 direction, bool clouds) {
  // The treeline never rises past 0.028 above the horizon.
  if (direction.y < 0.03 && direction.y < treelineHeight(direction)) {
    const vec3 haze = sunsetGradient(normalize(vec3(direction.x, 0.02, direction.z)));
    return mix(vec3(0.05, 0.03, 0.06), haze, 0.45);
  }
  return clouds ? sunsetSky(direction) : sunsetGradient(direction);
}

// The water's slope (dh/dx, dh/dz) at a point seen from `distance` away; waves too fine to see there fade out.
vec2 waterSlope(vec2 p, float distance) {
  vec2 slope = vec2(0.0);
  for (int i = 0; i < 10; ++i) {
    const vec4 wave = word4(160 + 4 * i);
    const float k = length(wave.xy);
    // A gentle slope for every wave, the short ones fading where the pixels are too coarse to show them.
    const float seen = exp(-distance * k / 250.0);
    slope += 0.2 * wave.w * sqrt(k) * cos(dot(wave.xy, p) + wave.z) * (wave.xy / max(k, 1e-3)) * seen;
  }
  // Cat's-paws: patches of finer ripples scrolling with the wind.
  const vec2 q = (p + windScroll()) * 0.35;
  const float paws = smoothstep(0.45, 0.8, fbm(q, 3)) * (0.25 + windStrength());
  const float e = 0.3;
  const vec2 fine = p * 6.0 + vec2(gustPhase() * 2.0, 0.0);
  const float n0 = fbm(fine, 2);
  slope += paws * 0.08 * vec2(fbm(fine + vec2(e, 0.0), 2) - n0, fbm(fine + vec2(0.0, e), 2) - n0) / e *
           exp(-distance / 60.0);
  const int rings = ringCount();
  for (int i = 0; i < rings; ++i) {
    const vec4 ring = word4(32 + 4 * i);
    const vec2 offset = p - ring.xy;
    const float r = length(offset);
    const float across = r - ring.z;
    const float wave = ring.w * exp(-across * across / 0.08) * cos(across * 22.0);
    slope += 0.35 * wave * offset / max(r, 1e-3) * exp(-distance / 120.0);
  }
  return slope;
}

// The marsh along a view direction, and (through `waterPoint`) where the view meets the water, if it does.
vec3 marshColour(vec3 direction, out vec3 waterPoint, out float fresnel, out vec3 waterNormal) {
  waterPoint = vec3(0.0);
  fresnel = 0.0;
  waterNormal = vec3(0.0, 1.0, 0.0);
  if (direction.y >= -0.0005) return marshBackdrop(direction, true);
  const float t = eyePoint().y / -direction.y;
  waterPoint = eyePoint() + direction * t;
  const vec2 slope = waterSlope(waterPoint.xz, t);
  waterNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
  vec3 reflected = reflect(direction, waterNormal);
  reflected.y = abs(reflected.y);
  const float cosine = max(dot(-direction, waterNormal), 0.0);
  fresnel = 0.02 + 0.98 * pow(1.0 - cosine, 5.0);
  const vec3 depths = vec3(0.015, 0.025, 0.035) + vec3(0.04, 0.03, 0.025) * highBand();
  vec3 colour = mix(depths, marshBackdrop(reflected, false), fresnel);
  // Far off, the water gives way to dark beds of marsh grass in patches.
  const float beds = smoothstep(0.55, 0.7, fbm(waterPoint.xz * vec2(0.02, 0.06) + shaderSeed0(), 3)) * smoothstep(40.0, 140.0, t);
  colour = mix(colour, vec3(0.06, 0.04, 0.04) + 0.15 * kSunColour * fbm(waterPoint.xz * 0.4, 2), beds * 0.8);
  return colour;
}
