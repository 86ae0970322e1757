// One ember of the pool, 48 bytes: where it is (metres above the fire's base centre) and how brightly it glows,
// how it moves and how long it has left, its age, a phase of its own, its size and whether it lives.
struct Ember {
  vec3 position;
  float glow;
  vec3 velocity;
  float life;
  float age;
  float phase;
  float size;
  float alive;
};

// The colour of an ember's glow, from a dull red to a hot yellow.
vec3 emberColour(float glow) {
  const float g = clamp(glow, 0.0, 1.2);
  return vec3(1.0, 0.28 + 0.45 * g, 0.05 + 0.12 * g * g) * (0.4 + 3.2 * g * g);
}
