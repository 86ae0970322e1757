// The splash record at the binding SPOUT_SPLASH_BINDING names, and the ring waves its splashes raise.
layout(std430, set = 0, binding = SPOUT_SPLASH_BINDING) readonly buffer SpoutSplashes {
  vec4 entries[48];  // x, z, time (0 or less: empty), strength
} splashes;

// The height of the ring waves of the recorded splashes at `at`, and its slope (x, z).
vec3 rippleAt(vec2 at, float now) {
  vec3 wave = vec3(0.0);
  [[dont_unroll]] for (int i = 0; i < 48; ++i) {
    const vec4 splash = splashes.entries[i];
    const float age = now - splash.z;
    if (splash.z <= 0.0 || age < 0.0 || age > 3.0) continue;
    const vec2 d = at - splash.xy;
    const float r = sqrt(dot(d, d) + 0.0225);
    const float width = 0.24 * age + 0.085;
    const float q = (r - kRingSpeed * age) / width;
    if (abs(q) > 3.0) continue;
    const float envelope = 0.018 * splash.w * exp(-q * q) * exp(-0.85 * age) / sqrt(r);
    const float phase = kWaveNumber * (r - kRingSpeed * age);
    const float slope = envelope * (kWaveNumber * cos(phase) - 2.0 * q / width * sin(phase));
    wave += vec3(envelope * sin(phase), slope * d / r);
  }
  return wave;
}
