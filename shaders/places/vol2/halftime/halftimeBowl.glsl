// The colour of a stadium surface: the striped pitch with its white lines, the seats of the two tiers in the
// home colours, bare concrete risers, the roof's pale steel, the dark tunnels and the lamps, all under the
// light of the hour.

// The pitch's markings: touchlines, goal lines, the halfway line, the centre circle, the boxes.
float pitchLines(vec2 p) {
  const float w = 0.12;
  const vec2 a = abs(p);
  float line = 0.0;
  line = max(line, step(abs(a.x - 52.5), w) * step(a.y, 34.0 + w));
  line = max(line, step(abs(a.y - 34.0), w) * step(a.x, 52.5 + w));
  line = max(line, step(a.x, w) * step(a.y, 34.0));
  line = max(line, step(abs(length(p) - 9.15), w));
  line = max(line, step(abs(a.x - 36.0), w) * step(a.y, 20.16));
  line = max(line, step(abs(a.y - 20.16), w) * step(36.0, a.x) * step(a.x, 52.5));
  line = max(line, step(abs(a.x - 47.0), w) * step(a.y, 9.16));
  line = max(line, step(abs(a.y - 9.16), w) * step(47.0, a.x) * step(a.x, 52.5));
  return line;
}

vec3 pitchColour(vec3 p) {
  const float stripe = step(0.5, fract(p.x / 11.0));
  vec3 grass = mix(vec3(0.055, 0.2, 0.045), vec3(0.075, 0.25, 0.06), stripe);
  grass *= 0.9 + 0.2 * hash12(floor(p.xz * 3.0));
  const bool field = abs(p.x) < 55.5 && abs(p.z) < 33.0 + 4.0;
  grass = field ? grass : grass * 0.75;
  return mix(grass, vec3(0.85, 0.87, 0.85), pitchLines(p.xz));
}

// Seats on a tread, coloured by the sector round the bowl; risers bare.
vec3 standColour(vec3 p, vec3 n) {
  if (n.y < 0.5) return vec3(0.24, 0.235, 0.23);
  const float sector = floor((atan(p.x, p.z) / (2.0 * kPi) + 0.5) * 24.0);
  const vec3 home = mod(sector, 2.0) < 1.0 ? vec3(0.55, 0.05, 0.06) : vec3(0.62, 0.6, 0.58);
  const float upper = step(18.5, p.y);
  const vec3 seat = mix(home, vec3(0.05, 0.12, 0.38), upper * 0.8);
  return seat * (0.85 + 0.15 * hash12(floor(p.xz * 2.0)));
}

vec3 surfaceColour(vec3 p, vec3 n, int material) {
  vec3 albedo;
  vec3 glow = vec3(0.0);
  if (material == 0) {
    albedo = p.y < 0.01 && n.y > 0.9 ? pitchColour(p) : standColour(p, n);
  } else if (material == 1) {
    albedo = vec3(0.62, 0.64, 0.66);
  } else if (material == 2) {
    albedo = vec3(0.04, 0.04, 0.045);
  } else if (material == 3) {
    albedo = vec3(0.3, 0.31, 0.33);
  } else {
    // A bank of lamps: bright cells in a dark frame.
    const vec2 cell = abs(fract(vec2(p.x + p.z, p.y) * 0.55) - 0.5);
    const float lamp = step(max(cell.x, cell.y), 0.32);
    albedo = vec3(0.15);
    glow = vec3(9.0, 8.6, 7.6) * floodlights() * lamp + vec3(0.6, 0.58, 0.5) * floodlights() * (1.0 - lamp) * 0.1;
  }
  return inAir(albedo * lightAt(normalize(n), p) + glow, p);
}
