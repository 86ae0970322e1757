#version 460
// An urn: terracotta turned on the wheel, with a black meander band, tilting about its foot with the sway and
// lit from within by the kick's or the hats' glow. The amphora, broken, is a jagged stump among its shards
// until it stands up again.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 sway;
layout(location = 0) out vec4 colour;

// The urn's half width at a height h in [0, 2] from its foot.
float profile(float h, bool amphora) {
  if (amphora) return 0.18 + 0.55 * sin(clamp(h / 1.7, 0.0, 1.0) * 3.14159) * (1.0 - 0.25 * h) + (h > 1.7 ? 0.12 : 0.0);
  return 0.25 + 0.6 * sin(clamp(h / 1.85, 0.0, 1.0) * 3.14159) * (1.0 - 0.2 * h) + (h > 1.78 ? 0.18 : 0.0);
}

void main() {
  const bool amphora = sway.w > 0.5;
  // Turned back about the foot by the tilt.
  const vec2 fromFoot = corner + vec2(0.0, 1.0);
  const float c = cos(-sway.x * 4.0), s = sin(-sway.x * 4.0);
  const vec2 p = vec2(c * fromFoot.x - s * fromFoot.y, s * fromFoot.x + c * fromFoot.y);
  const float h = p.y;
  const bool broken = amphora && sway.z > 0.0;
  const float top = broken ? 0.55 + 0.12 * sin(p.x * 23.0) + 0.08 * sin(p.x * 57.0) : 1.97;
  float width = profile(h, amphora);
  if (amphora && !broken && h > 1.25 && h < 1.7 && abs(abs(p.x) - 0.62) < 0.06) width = 0.7;  // the handles
  if (h < 0.0 || h > top || abs(p.x) > width) {
    // The shards of a broken amphora lying around its foot.
    if (broken && h < 0.12 && h > 0.0 && fract(p.x * 3.1 + 0.3) < 0.35) {
      colour = vec4(vec3(0.55, 0.28, 0.16), 1.0);
      return;
    }
    discard;
  }
  const float round = sqrt(max(1.0 - (p.x / width) * (p.x / width), 0.0));
  vec3 clay = vec3(0.72, 0.36, 0.2) * (0.35 + 0.65 * round) * (0.75 + 0.25 * max(p.x / width, 0.0) + 0.1);
  const float band = amphora ? 0.95 : 1.05;
  if (abs(h - band) < 0.16) {
    const float meander = step(0.5, fract(p.x * 6.0 + step(0.0, h - band) * 0.5));
    clay = mix(clay, vec3(0.06, 0.04, 0.03), abs(h - band) > 0.12 ? 1.0 : meander);
  }
  clay += vec3(1.0, 0.55, 0.2) * sway.y * 6.0 * round;
  colour = vec4(clay, 1.0);
}
