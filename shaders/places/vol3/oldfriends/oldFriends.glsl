// The records 1MM's kernels and resolve share, laid out as the processor writes them: a particle (32 bytes), a
// family's attractor (40 bytes) and the frame's block (144 bytes); and the grid cell of a point of the field.
struct Particle {
  vec2 position;  // field units: heights from -1 at the bottom of the picture to +1 at the top
  vec2 velocity;
  uint family;
  float seed;     // the particle's own draw, 0 to 1
  float spin;     // +1 or -1: which way it circles its family
  float spare;
};

// Plain floats, not a vec3, so that the record keeps the processor's 40 bytes.
struct Subflock {
  vec2 position;
  vec2 velocity;
  float zero;
  float aspect;
  float red;
  float green;
  float blue;
  float glow;
};

struct FlockBlock {
  float stepDt;
  float seconds;
  float aspect;
  float brightness;
  uint count;
  uint subflocks;
  uint frame;
  uint seeding;
  float pull;
  float swirl;
  float beatPulse;
  float level;
  float jitter;
  float separation;
  float reach;
  float glow;
  uint gridWidth;
  uint gridHeight;
  float cellSize;
  float halfWidth;
  float halfHeight;
  float radius;
  float damping;
  float topSpeed;
  float orbit;
  float flash;
  float leaderX;
  float leaderY;
  float sinceBeat;
  float ring;
  float beatFlash;
  float beatSign;
  float halfPictureHeight;
  float pending;
  float unused0;
  float unused1;
};

uint gridCell(vec2 position, FlockBlock block) {
  const ivec2 cell = ivec2(floor((position + vec2(block.halfWidth, block.halfHeight)) / block.cellSize));
  const ivec2 last = ivec2(block.gridWidth, block.gridHeight) - 1;
  const ivec2 kept = clamp(cell, ivec2(0), last);
  return uint(kept.y) * block.gridWidth + uint(kept.x);
}

#include "lowbias32.glsl"

