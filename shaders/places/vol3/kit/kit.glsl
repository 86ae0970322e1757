// The records the Kit's kernels and resolve share: a particle (32 bytes), a drum (76 bytes) and the frame's
// block (64 bytes), laid out as the processor writes them.
struct KitParticle {
  vec2 position;  // heights from -1 at the bottom to +1 at the top, widths from -aspect to +aspect
  vec2 velocity;
  float age;      // seconds since it was thrown
  float life;     // seconds it glows for; a particle past it is resting
  uint drum;
  float glow;     // its own brightness, 0 to 1
};

struct KitDrum {
  float colour[3];
  float zero;
  uint first;
  uint count;
  uint start;
  uint thrown;
  float speed;
  float spread;
  float scale;
  float left;
  float right;
  float lean;
  float launchHeight;
  float drag;
  float lifeSeconds;
  float glow;
  float jitter;
};

struct KitBlock {
  float dt;
  float seconds;
  float aspect;
  float gravity;
  uint count;
  uint drums;
  uint frame;
  uint seeding;
  float halfPictureHeight;
  float radius;
  float sparkle;
  float peak;
  float floorHeight;
  float floorBounce;
  float flashFade;
  float unused;
};

// The height of the drumheads, where the sparks leave from: the drums stand on the bottom edge below it.
const float kKitHeadHeight = -0.72;

// Where a drum stands along the bottom edge: five equal places between its ends.
float kitDrumX(KitDrum drum, uint index) { return drum.left + (float(index) + 0.5) / 5.0 * (drum.right - drum.left); }

vec3 kitColour(KitDrum drum) { return vec3(drum.colour[0], drum.colour[1], drum.colour[2]); }

// A well-mixed 32-bit hash, for each particle's own draws.
#include "lowbias32.glsl"

