// What Ze Zero's ships' draws share: the ships' paths, the waves they rock on, and the layout of the held picture
// in which the frame's ship frames and smoke puffs are worked out once for every pixel.
#ifndef LA_BOCA_SHIPS_GLSL
#define LA_BOCA_SHIPS_GLSL

const float kBocaPi = 3.14159265, kBocaTwoPi = 6.2831853;
const int kShipA = 3, kShipB = 17;
// Held texels: a ship's middle (x, y, z, shown) and its across, up and forward axes, four a ship; the band
// followers, the clock and the overall follower; then the smoke's eighteen puffs (middle and size, strength).
const int kHeldShips = 0, kHeldMusic = 8, kHeldPuffs = 9, kPuffs = 18, kHeldStrengths = 27;

struct ShipRule {
  int thing;
  float radius, straightZ, heightBase, bow;
};
ShipRule shipRule(int ship) {
  return ship == 0 ? ShipRule(kShipA, 20.0, -90.0, 6.5806, 2.0) : ShipRule(kShipB, 31.0, -96.0, 5.85, 0.0);
}

// The ship's place (x, z) and heading at progress d along its lane, its quarter turn and its straight run.
vec3 shipPath(ShipRule rule, vec2 start, float d) {
  const float r = rule.radius, turnStart = rule.straightZ - start.y - r * kBocaPi / 2.0;
  if (d >= rule.straightZ - start.y) return vec3(start.x, start.y + d, 0.0);
  if (d >= turnStart) {
    const float a = (d - turnStart) / r;
    return vec3(start.x - r + r * sin(a), rule.straightZ - r * cos(a), a - kBocaPi / 2.0);
  }
  return vec3(start.x - r + (d - turnStart), rule.straightZ - r, -kBocaPi / 2.0);
}

float waveHash(uint s) {
  const uint t = (s ^ (s >> ((s >> 28) + 4u))) * 277803737u;
  return float((t & 0xFFFFu) ^ (t >> 22)) / 65535.0;
}

// The sea's height at (x, z) and its slope along x and z, from the waves of the three bands weighed by their
// followers at the music's clock: the waves the ships rock on. `waves` of the 24, the longest first; a wave
// shorter than a few of the `footprint` (metres a pixel there) fades out rather than flicker. `swell` is the same
// sea with the waves shorter than a few of `swellFootprint` faded out: the long waves that bend a mirrored image.
vec3 seaAt(vec2 at, vec3 weights, float clock, int waves, float footprint, float swellFootprint, out vec3 swell) {
  vec3 sea = vec3(0.0);
  swell = vec3(0.0);
  uint u = 4219906612u, w = 2109984138u;
  for (int i = 0; i < waves; ++i, u += 747796405u, w += 747796405u) {
    const float k = kBocaTwoPi / (6.0 * pow(0.85, float(i)));
    const float weight = weights[i / 8] * clamp(2.0 - 0.5 * k * footprint, 0.0, 1.0);
    if (weight <= 0.0) continue;
    const float theta = 1.2 * (2.0 * waveHash(w) - 1.0) + (waveHash(u + 344726006u) < 0.5 ? kBocaPi : 0.0);
    const float omega = floor(sqrt(9.81 * k) * 1800.0 / kBocaTwoPi + 0.5) * kBocaTwoPi / 1800.0;
    const vec2 way = vec2(sin(theta), -cos(theta));
    const float phase = kBocaTwoPi * waveHash(u) + k * dot(at, way) - omega * clock;
    const float height = weight * 0.03 / k;
    const vec3 wave = vec3(height * sin(phase), height * k * cos(phase) * way);
    sea += wave;
    swell += wave * clamp(2.0 - 0.5 * k * swellFootprint, 0.0, 1.0);
  }
  return sea;
}

#endif
