// Burble's uniform block (the frame's values with the place's own laid over them) and the water's shared
// arithmetic: the rings the drops send out, the sky and the lights.
#ifndef BURBLE_BLOCK_BINDING
#define BURBLE_BLOCK_BINDING 0
#endif
layout(std430, set = 0, binding = BURBLE_BLOCK_BINDING) readonly buffer BurbleBlock { float words[552]; } burble;

struct BurbleDrop {
  vec4 place;   // x, z, strength, time it fell
  vec4 colour;  // linear red, green, blue, 0
};

const float kTau = 6.28318530718;

float burbleTime() { return burble.words[0]; }
float burbleAspect() { return max(burble.words[6], 1e-3); }
vec3 burbleEye() { return vec3(burble.words[64], burble.words[65], burble.words[66]); }
int burbleLiveDrops() { return int(burble.words[67]); }
float burbleHazeDistance() { return burble.words[69]; }
vec3 burbleRight() { return vec3(burble.words[72], burble.words[73], burble.words[74]); }
float burbleTanHalfView() { return burble.words[75]; }
vec3 burbleUp() { return vec3(burble.words[76], burble.words[77], burble.words[78]); }
vec3 burbleForward() { return vec3(burble.words[80], burble.words[81], burble.words[82]); }
vec2 burbleGridCentre() { return vec2(burble.words[84], burble.words[85]); }
float burbleHalfGrid() { return burble.words[86]; }
float burbleFieldSide() { return burble.words[87]; }
int burblePatchesASide() { return int(burble.words[88]); }

mat4 burbleViewProjection() {
  mat4 m;
  for (int column = 0; column < 4; ++column) {
    m[column] = vec4(burble.words[48 + 4 * column], burble.words[49 + 4 * column], burble.words[50 + 4 * column],
                     burble.words[51 + 4 * column]);
  }
  return m;
}

// Light i's component j: x, y, z, intensity, red, green, blue, reach.
float burbleLight(int i, int j) { return burble.words[95 + i + 3 * j]; }
vec3 burbleLightPlace(int i) { return vec3(burbleLight(i, 0), burbleLight(i, 1), burbleLight(i, 2)); }
vec3 burbleLightColour(int i) { return vec3(burbleLight(i, 4), burbleLight(i, 5), burbleLight(i, 6)); }

// One ring at its age in ring-ages (0 to 8) and its offset from the crest in ring widths (−3 to 3): height,
// slope along the radius, envelope.
vec3 burbleRing(float age, float tau) {
  const float width = 0.35 + 0.16 * age;
  const float envelope = exp(-0.42 * age) * exp(-tau * tau);
  const float phase = 9.0 * (width * tau - 1.8 * age);
  return envelope * vec3(cos(phase), -(2.0 * tau / width) * cos(phase) - 9.0 * sin(phase), 1.0);
}

// What the rings of the live drops add at a point: height, slope along x and z, then the drops' colours
// weighted by how strongly each ring passes there, and that weight.
struct BurbleWater {
  float height;
  vec2 slope;
  vec3 tint;
  float glow;
};

BurbleWater burbleNoWater() { return BurbleWater(0.0, vec2(0.0), vec3(0.0), 0.0); }

// Adds one drop's ring, whose shape at (age, tau) `ring` holds.
void burbleAddRing(inout BurbleWater water, BurbleDrop drop, vec2 offset, float radius, vec3 ring) {
  const float scale = drop.place.z / sqrt(radius);
  water.height += scale * ring.x;
  water.slope += scale * ring.y * offset / radius;
  water.tint += drop.colour.rgb * scale * ring.z;
  water.glow += scale * ring.z;
}

// Where a drop's ring stands at `point`: false when the ring is too young, too old or too far from its crest.
bool burbleRingAt(BurbleDrop drop, vec2 point, out vec2 offset, out float radius, out float age, out float tau) {
  offset = point - drop.place.xy;
  radius = sqrt(0.0256 + dot(offset, offset));
  age = (burbleTime() - drop.place.w) / 2.5;
  tau = (radius - 1.8 * age) / (0.35 + 0.16 * age);
  return age >= 0.0 && age <= 8.0 && abs(tau) <= 3.0;
}

// The night over the tank: deep blue overhead, a paler haze at the horizon lit by the lights' colours, and the
// lead light's glow where it hangs.
vec3 burbleSky(vec3 direction) {
  const float up = clamp(direction.y, -1.0, 1.0);
  const vec3 horizon = vec3(0.006, 0.010, 0.026);
  const vec3 zenith = vec3(0.0008, 0.0012, 0.006);
  const vec3 sea = vec3(0.0039, 0.0075, 0.0222);
  vec3 sky = up >= 0.0 ? mix(horizon, zenith, sqrt(up)) : mix(horizon, sea, smoothstep(0.0, 0.25, -up));
  vec3 haze = vec3(0.0);
  for (int i = 0; i < 3; ++i) haze += burbleLightColour(i) * burbleLight(i, 3) * (i == 0 ? 0.00008 : 0.0003);
  sky += haze * exp(-abs(up) * 12.0);
  const vec3 toLead = normalize(burbleLightPlace(0) - burbleEye());
  const float facing = max(dot(direction, toLead), 0.0);
  const vec3 lead = burbleLightColour(0) * burbleLight(0, 3) / 102.0;
  sky += lead * (pow(facing, 900.0) * 6.0 + pow(facing, 60.0) * 0.2 + pow(facing, 6.0) * 0.008);
  return sky;
}

// How far the water or the grid at `distance` has faded into the haze, 0 to 1.
float burbleHaze(float distance) { return smoothstep(0.45 * burbleHazeDistance(), burbleHazeDistance(), distance); }
