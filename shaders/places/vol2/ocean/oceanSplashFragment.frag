#version 460
// White water: a plume of spray that rises and falls back over the splash's 1.6 seconds (a tall column where
// something leaves the water, a wide crown where something enters it), drops scattered through it, and a band
// of foam at its foot that spreads and thins.
layout(location = 0) in vec2 across;
layout(location = 1) flat in vec4 splash;  // age, size, kind, haze
layout(location = 2) flat in vec3 haze;
layout(location = 0) out vec4 colour;

float cellNoise(vec2 p) { return fract(sin(dot(floor(p), vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
  const float age = splash.x;
  const float life = clamp(age / 1.6, 0.0, 1.0);
  const bool leaving = splash.z > 0.5;
  // The plume's top climbs fast and falls back under gravity.
  const float top = max(0.0, (leaving ? 1.0 : 0.75) * (4.0 * life * (1.0 - life) * 1.2 + 0.1 * (1.0 - life)));
  const float spread = leaving ? 0.35 + 0.5 * life : 0.55 + 0.45 * life;
  const float x = abs(across.x);
  const float crown = leaving ? 1.0 : smoothstep(0.0, 0.6, x / spread) * 0.8 + 0.2;
  const float plumeHeight = top * (1.0 - pow(x / spread, 2.0)) * crown;
  const float inPlume = step(x, spread) * smoothstep(plumeHeight, plumeHeight - 0.15, across.y) * step(0.0, across.y);
  const float drops = step(0.62, cellNoise(across * vec2(22.0, 16.0) + vec2(0.0, age * 9.0)));
  const float dense = smoothstep(0.0, 0.5, plumeHeight - across.y);
  float alpha = inPlume * mix(drops, 1.0, dense * 0.7) * (1.0 - life);
  // The foam at the foot.
  const float foot = (1.0 - smoothstep(0.0, 0.12, abs(across.y))) * (1.0 - smoothstep(0.7, 1.0, x)) *
                     (0.5 + 0.5 * cellNoise(across * vec2(30.0, 9.0)));
  alpha = max(alpha, foot * (1.0 - life) * 0.85);
  const vec3 white = vec3(0.9, 0.93, 0.95) * (0.85 + 0.3 * across.y);
  alpha = clamp(alpha, 0.0, 1.0);
  colour = vec4(mix(white, haze, splash.w) * alpha, alpha);  // the blend takes colours already weighed by alpha
}
