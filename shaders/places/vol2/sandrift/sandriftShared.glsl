// What every sand kernel shares: the scene's 112-byte record, the hash family the processor draws its lanes
// from (so that tracks follow the turtles' wander exactly), value noise with its slopes, the shape of the beach
// and of the turtles' tracks, and the view. x runs along the shore (the viewpoint travels towards smaller x),
// z across it towards the sea, y up; heights in metres.

struct SandScene {
  uint tracedWidth;
  uint tracedHeight;
  uint unused0;
  uint frame;
  uint unused1;
  float clock;
  float grainStrength;
  float waterClarity;
  float fieldOfView;
  float moonBearing;
  float cloudHeight;
  float exposure;
  float swash;
  float grainCell;
  float shoreTilt;
  float viewAngle;
  float zOffset;
  float trackDepth;
  float trackWidth;
  float spacing;
  float stepLength;
  float shellSize;
  float duneHeight;
  float pitch;
  float travelSpeed;
  uint unused2;
  uint unused3;
  uint unused4;
};

// A turtle as the processor hands it over: steps is -1 before the turtle has started.
struct SandTurtle {
  float x;
  float startZ;
  float steps;
  float z;
  float stride;
  float unused0;
  float unused1;
  float unused2;
};

const float kTau = 6.2831853;
const float kEyeHeight = 1.2;
// The sea's calm level: where the beach's fall meets the water, just past the turtles' goal at z = 4.
const float kWaterLineZ = 4.35;

uint sandPcg(uint v) {
  const uint s = v * 747796405u + 2891336453u;
  const uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
  return (w >> 22u) ^ w;
}
float sandUnit(uint v) { return float(sandPcg(v) >> 8) * (1.0 / 16777216.0); }
float sandHash2(ivec2 i, uint tag) { return sandUnit(uint(i.x) ^ sandPcg(uint(i.y) ^ sandPcg(tag))); }

float fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
float fadeSlope(float t) { return 30.0 * t * t * (t * (t - 2.0) + 1.0); }

// Value noise in [0, 1] with its slope along x and y; the lattice repeats every `period` cells when it is above 0.
vec3 noiseWithSlope(vec2 p, uint tag, int period) {
  const vec2 i = floor(p);
  const vec2 t = p - i;
  ivec2 a = ivec2(i);
  ivec2 b = a + 1;
  if (period > 0) {
    a = ((a % period) + period) % period;
    b = ((b % period) + period) % period;
  }
  const float v00 = sandHash2(a, tag), v10 = sandHash2(ivec2(b.x, a.y), tag);
  const float v01 = sandHash2(ivec2(a.x, b.y), tag), v11 = sandHash2(b, tag);
  const vec2 f = vec2(fade(t.x), fade(t.y));
  const vec2 df = vec2(fadeSlope(t.x), fadeSlope(t.y));
  const float k1 = v10 - v00, k2 = v01 - v00, k3 = v00 - v10 - v01 + v11;
  return vec3(v00 + k1 * f.x + k2 * f.y + k3 * f.x * f.y, df.x * (k1 + k3 * f.y), df.y * (k2 + k3 * f.x));
}

float noise2(vec2 p, uint tag) { return noiseWithSlope(p, tag, 0).x; }

// The lane's sideways wander at z, exactly as the processor draws it.
float sandFraction(uint v) { return float(sandPcg(v)) * (1.0 / 4294967296.0); }
float laneCorner(int i, int k) { return sandFraction(uint(k) ^ sandPcg(uint(i) ^ 0x1C5F2C17u)); }
float laneWobble(int lane, float z) {
  const float x = 3.1 * float(lane), zz = 0.35 * z;
  const float fi = floor(x), fk = floor(zz);
  const int i = int(fi), k = int(fk);
  const float fx = fade(x - fi), fz = fade(zz - fk);
  const float nearer = mix(laneCorner(i, k), laneCorner(i, k + 1), fz);
  const float farther = mix(laneCorner(i + 1, k), laneCorner(i + 1, k + 1), fz);
  const float phase = sandFraction(uint(lane) ^ 0x7728024Eu);
  return 0.03 * sin(1.7 * z + 6.28 * phase) + 0.16 * (mix(nearer, farther, fx) - 0.5);
}

// The beach's height and its slopes (x: height, y: along x, z: along z) from the features a sheet of `cell`
// can hold: the fall to the sea, the dunes behind, long swells of sand, wind ripples on the dry sand and the
// smallest bumps, each faded out before it would alias.
vec3 beachHeight(vec2 p, float cell, SandScene s) {
  vec3 h = vec3(s.shoreTilt * (p.y - s.zOffset), 0.0, s.shoreTilt);
  // Dunes rise behind the beach, their crests wandering along the shore.
  const float behind = smoothstep(-7.0, -19.0, p.y);
  if (behind > 0.0) {
    const vec3 crest = noiseWithSlope(p * vec2(0.045, 0.09), 0x44554E45u, 0);
    const float rise = s.duneHeight * behind * (0.45 + 0.55 * crest.x);
    const float riseSlope = s.duneHeight * (-6.0 * (1.0 / 12.0)) * (0.45 + 0.55 * crest.x) *
                            clamp((p.y + 7.0) / -12.0, 0.0, 1.0) * (1.0 - clamp((p.y + 7.0) / -12.0, 0.0, 1.0));
    h += vec3(rise, s.duneHeight * behind * 0.55 * crest.y * 0.045,
              riseSlope + s.duneHeight * behind * 0.55 * crest.z * 0.09);
  }
  const vec3 swell = noiseWithSlope(p * 0.35, 0x53574C4Cu, 0);
  h += 0.12 * vec3(swell.x - 0.5, swell.yz * 0.35);
  // Wind ripples: crests across the wind, bent by a slow warp; the swash smooths them near the water.
  const float dry = smoothstep(3.4, 2.2, p.y) * smoothstep(0.05, 0.014, cell);
  if (dry > 0.0) {
    const vec3 warp = noiseWithSlope(p * vec2(1.3, 2.1), 0x57415250u, 0);
    const vec3 patches = noiseWithSlope(p * 0.7, 0x50415443u, 0);
    const float wave = kTau / 0.085;
    const float phase = wave * (0.92 * p.y + 0.38 * p.x) + 9.0 * warp.x;
    const float crest = sin(phase), slope = cos(phase);
    const float strength = smoothstep(0.3, 0.8, patches.x);
    const float depth = 0.0022 * dry * strength;
    h += vec3(depth * crest, depth * slope * (wave * 0.38 + 9.0 * warp.y * 1.3),
              depth * slope * (wave * 0.92 + 9.0 * warp.z * 2.1));
  }
  const float fine = smoothstep(0.02, 0.006, cell);
  if (fine > 0.0) {
    const vec3 bump = noiseWithSlope(p * 28.0, 0x42554D50u, 0);
    h += 0.0025 * fine * vec3(bump.x - 0.5, bump.yz * 28.0);
  }
  return h;
}

// The height left by one turtle's crawl at p, relative to the untouched sand, and how much sand it stirred:
// a shallow trough the width of the body, a drag line down its middle and the crescents its flippers dig in
// turn on either side, their sand thrown back into small ridges.
vec2 oneTrack(vec2 p, int lane, SandTurtle t, SandScene s) {
  if (t.steps < 0.0 || p.y < t.startZ - 0.05 || p.y > t.z + 0.02) return vec2(0.0);
  const float d = p.x - (t.x + laneWobble(lane, p.y));
  const float w = 2.2 * s.trackWidth;
  if (abs(d) > 1.8 * w) return vec2(0.0);
  const float ends = smoothstep(t.startZ - 0.05, t.startZ + 0.1, p.y) * smoothstep(t.z + 0.02, t.z - 0.06, p.y);
  const float trough = exp(-pow(d / (1.1 * w), 4.0));
  const float drag = exp(-(d * d) / (0.0009));
  const float side = d < 0.0 ? 0.0 : 0.5;
  const float stroke = fract((p.y - t.startZ) / (6.0 * max(t.stride, 0.01)) + side);
  const float across = exp(-pow((abs(d) - w) / (0.35 * w), 2.0));
  const float dig = smoothstep(0.0, 0.15, stroke) * (1.0 - stroke);
  const float ridge = exp(-pow((stroke - 0.93) / 0.05, 2.0)) + exp(-pow((abs(d) - 1.45 * w) / (0.12 * w), 2.0)) * 0.5;
  const float height = s.trackDepth * (-0.35 * trough - 0.3 * drag - 0.9 * across * dig + 0.35 * across * ridge +
                                       0.25 * ridge * trough);
  return vec2(height * ends, ends * max(trough, across));
}

// The moon hangs low over the sea ahead, low enough to draw long shadows in the tracks.
vec3 moonDirection(SandScene s) {
  const float e = radians(8.0), b = radians(s.viewAngle + s.moonBearing);
  return vec3(-cos(b) * cos(e), sin(e), sin(b) * cos(e));
}

// The view: from above the beach at the travelled x, looking along the shore towards smaller x, turned towards
// the sea by the view angle and down by the pitch.
void viewAxes(SandScene s, out vec3 forward, out vec3 right, out vec3 up) {
  const float yaw = radians(s.viewAngle), tilt = radians(s.pitch);
  forward = vec3(-cos(yaw) * cos(tilt), sin(tilt), sin(yaw) * cos(tilt));
  right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  up = cross(right, forward);
}

vec3 eyeAt(SandScene s) { return vec3(-s.clock * s.travelSpeed, kEyeHeight, 0.0); }

// The ray through a point of the picture, (0, 0) its top left corner and (1, 1) its bottom right.
vec3 rayThrough(vec2 uv, float aspect, SandScene s) {
  vec3 forward, right, up;
  viewAxes(s, forward, right, up);
  const float spread = tan(radians(s.fieldOfView) * 0.5);
  return normalize(forward + (2.0 * uv.x - 1.0) * spread * aspect * right + (1.0 - 2.0 * uv.y) * spread * up);
}
