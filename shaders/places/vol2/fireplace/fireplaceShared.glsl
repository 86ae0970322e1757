// The block every Fireplace kernel but the smoothing and the television copy reads at buffer 0 (1,264 bytes),
// with the helpers they share: a hash for random numbers, the flames' colour and the materials' colours.
struct FireLight {
  vec4 centre;
  vec4 halfU;
  vec4 halfV;
  vec4 radiance;
};
struct Flame {
  vec4 place;   // x, top, z, radius
  vec4 colour;  // strength, the two colour weights, 0
};
layout(std430, set = 0, binding = 0) readonly buffer FireplaceBlock {
  vec4 eyeTan;           // eye, tan of half the vertical field
  vec4 forwardAspect;    // forward, aspect
  vec4 rightZero;
  vec4 upZero;
  vec4 traceSize;        // width, height, 1 / width, 1 / height
  vec4 jitterSample;     // jitter x, y, sample index, terms left out
  vec4 constants;        // 1, 4, light count, light map ready
  vec4 fire;             // valve, air, flame count, clock
  vec4 boxMinFlash;      // the flame grid's lower corner, the kick's flash
  vec4 boxMax;
  vec4 opening;          // half-width, bottom, top, wall z
  vec4 television;       // half-width, bottom, top, z
  vec4 televisionWindow; // u0, v0, du, dv
  vec4 prints;           // centre x, centre y, half size, 0
  vec4 printFadeAspects; // fade, aspects of the older, newest and fading pictures
  FireLight lights[4];
  Flame flames[24];
} fp;

const float kPi = 3.14159265;

// Terms a measuring run may leave out (LUM_FIRE_OFF bits): 1 the fire's light on the room, 2 the flames seen,
// 4 the ceiling and lamp light, 8 the bounce in the bake.
bool termOn(uint bit) { return (uint(fp.jitterSample.w) & bit) == 0u; }

uint hashOf(uint x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Random numbers for one pixel or texel and one sample, each draw moving the state on.
float nextRandom(inout uint state) {
  state = hashOf(state + 0x9E3779B9u);
  return float(state >> 8) * (1.0 / 16777216.0);
}

float valueNoise(vec3 p) {
  const vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  const uvec3 c = uvec3(ivec3(i) + 4096);
  float n[8];
  for (int k = 0; k < 8; ++k) {
    const uvec3 o = uvec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    n[k] = float(hashOf(c.x + o.x + hashOf(c.y + o.y + hashOf(c.z + o.z))) >> 8) * (1.0 / 16777216.0);
  }
  return mix(mix(mix(n[0], n[1], f.x), mix(n[2], n[3], f.x), f.y), mix(mix(n[4], n[5], f.x), mix(n[6], n[7], f.x), f.y),
             f.z);
}

// A gas flame's colour by its heat (0 at the tips, 1 at the burner), tinted by the air's colour weights: a blue
// root, a white-yellow body and orange-red tips.
vec3 flameColour(float heat, vec2 weights) {
  const vec3 tips = vec3(1.0, 0.28 + 0.5 * weights.x * weights.x, 0.05 + 0.3 * weights.y);
  const vec3 body = vec3(1.0, 0.55 + 0.6 * weights.x, 0.18 + 0.9 * weights.y);
  const vec3 root = vec3(0.35, 0.45, 1.0);
  vec3 c = mix(tips, body, smoothstep(0.15, 0.6, heat));
  return mix(c, root, smoothstep(0.82, 0.97, heat) * 0.7);
}

// A gas fire never goes quite out: a low pilot flame burns in silence, the valve's strength on top of it.
const float kPilot = 1.4;

// A flame's light: its strength with the air's colour weights, and the pilot's warm share.
vec3 flameGlow(Flame flame) {
  const vec3 pilot = kPilot * vec3(1.0, 0.46, 0.16);
  return vec3(flame.colour.x, flame.colour.y, flame.colour.z) + pilot;
}
