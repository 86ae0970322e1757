// What the flock's kernels share: the 32-byte bird, the block every kernel reads (184 bytes, in the order the
// processor writes it), the lobes, and the grid cell of a point of flock space. Flock space runs from
// -halfWidth to +halfWidth across and from -halfHeight (bottom) to +halfHeight up; the picture shows its middle
// 2 × halfHeight × aspect across.
struct Bird {
  vec2 position;
  vec2 velocity;
  float phase;  // 0 to 1: the bird's own clock and the half of a flicker it takes part in
  float side;   // 0 or 1: the lobe the bird keeps to when the flock splits
  float tone;   // how dark the bird is drawn, about 0.8 to 1.2
  float spare;
};

struct Lobe {
  vec2 position;
  vec2 velocity;
  float zero;
  float radius;
  float weight;
  float spare0, spare1, spare2;
};

layout(std430, set = 0, binding = 2) readonly buffer MurmurBlock {
  float stepDt;
  float seconds;
  float aspect;
  float speed;
  uint birds;
  uint lobes;
  uint frame;
  uint seeding;
  float turn;        // how quickly a bird steers towards what its rules want
  float jitter;      // each bird's own restlessness
  float beatPulse;
  float level;
  float splatFloor;  // the smallest radius a bird is drawn with, in flock units
  float inkPerBird;  // how much of a pixel one bird of one pixel's area darkens
  float halfFlockHeight;
  float energyGain;
  float wander;      // how strongly the slow swirl of the air carries the flock
  uint columns;
  uint rows;
  float cell;
  float halfWidth;
  float halfHeight;
  float birdRadius;
  float separation;
  float alignment;
  float cohesion;
  float lobePull;
  vec2 beatCentre;
  float beatPhase;
  float rippleWidth;
  float beatAmplitude;
  float rippleSign;
  float leftover;
  float onsetPulse;
  float onsetParity;
  float onsetSign;
  float kickPulse;
  vec2 strongCentre;
  float strongPhase;
  float strongAmplitude;
  float strongSign;
} murmur;

uint murmurCells() { return min(murmur.columns * murmur.rows, 262144u); }

uvec2 cellCoordinates(vec2 p) {
  const vec2 at = (p + vec2(murmur.halfWidth, murmur.halfHeight)) / murmur.cell;
  return uvec2(clamp(ivec2(floor(at)), ivec2(0), ivec2(int(murmur.columns) - 1, int(murmur.rows) - 1)));
}

uint cellOf(vec2 p) { return min(cellCoordinates(p).y * murmur.columns + cellCoordinates(p).x, murmurCells() - 1u); }

// A hash of one word to [0, 1).
float murmurHash(uint x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return float(x >> 8) * (1.0 / 16777216.0);
}
