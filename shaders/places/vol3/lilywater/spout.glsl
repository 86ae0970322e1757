// Lilywater's scene. The water plane is y = 0; the pond is a disc of radius 16 around the origin with the ring
// of nozzles 3.1 from its middle; a grassy bank rises gently beyond it and trees stand round it far off. The
// state block is read at the binding SPOUT_STATE_BINDING names.
const float kPondRadius = 16.0;
const float kGravity = 9.81;
const float kWaveNumber = 19.634954;
const float kRingSpeed = 0.85;
const vec3 kSun = vec3(-0.48, 0.42, -0.77);  // toward the low afternoon sun, behind the far bank

struct SpoutNozzle {
  float x, y, z, dirX, dirY, dirZ, speed, spread;
};

layout(std430, set = 0, binding = SPOUT_STATE_BINDING) readonly buffer SpoutStateBlock {
  float head[24];  // eye, right, up, forward, focal, time, dt, burst progress, grid origin, grid half, then words
  SpoutNozzle nozzles[16];
} spoutState;

vec3 spoutEye() { return vec3(spoutState.head[0], spoutState.head[1], spoutState.head[2]); }
vec3 spoutRight() { return vec3(spoutState.head[3], spoutState.head[4], spoutState.head[5]); }
vec3 spoutUp() { return vec3(spoutState.head[6], spoutState.head[7], spoutState.head[8]); }
vec3 spoutForward() { return vec3(spoutState.head[9], spoutState.head[10], spoutState.head[11]); }
float spoutFocal() { return spoutState.head[12]; }
float spoutTime() { return spoutState.head[13]; }
float spoutDt() { return spoutState.head[14]; }
vec2 spoutGridOrigin() { return vec2(spoutState.head[16], spoutState.head[17]); }
float spoutGridHalf() { return spoutState.head[18]; }
uint spoutWord(int index) { return floatBitsToUint(spoutState.head[index]); }

// Clip space of a world point seen from the eye; depth 0 at the near plane (0.05), 1 at the far one (400).
vec4 spoutClip(vec3 world, float aspect) {
  const vec3 d = world - spoutEye();
  const float z = dot(d, spoutForward());
  const float f = spoutFocal();
  const float near = 0.05, far = 400.0;
  return vec4(dot(d, spoutRight()) * f / aspect, dot(d, spoutUp()) * f, (z - near) * far / (far - near), z);
}

// The ray from the eye through a picture coordinate ((0, 0) top left).
vec3 spoutRay(vec2 picture, float aspect) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(spoutForward() * spoutFocal() + spoutRight() * ndc.x * aspect + spoutUp() * ndc.y);
}

#include "cellNoise.glsl"
#include "lowbias32.glsl"

// How high the bank stands at a distance r from the pond's middle.
float bankHeight(float r) { return 0.45 * smoothstep(kPondRadius - 0.2, kPondRadius + 4.0, r); }

// The trees around the pond: how high the treeline stands (in the sine of the view's elevation) toward a
// horizontal direction, read round the circle so that it closes on itself.
float treeline(vec2 toward) {
  const vec2 around = normalize(toward);
  const float broad = cellNoise(around * 2.5 + 3.0);
  const float crowns = cellNoise(around * 14.0 + 7.0) * 0.6 + cellNoise(around * 40.0) * 0.4;
  return 0.06 + 0.12 * broad + 0.05 * crowns;
}

// The sky and the trees seen along a direction: a warm hazy afternoon, soft clouds, a dark green treeline.
vec3 spoutSky(vec3 direction) {
  const float up = direction.y;
  const float sunward = max(dot(direction, normalize(kSun)), 0.0);
  vec3 sky = mix(vec3(0.55, 0.6, 0.58), vec3(0.13, 0.3, 0.62), smoothstep(0.0, 0.6, up));
  const vec2 cloudAt = direction.xz / max(up + 0.12, 0.05) * 0.9;
  const float cloud = smoothstep(0.5, 0.85, cellNoise(cloudAt) * 0.65 + cellNoise(cloudAt * 2.7) * 0.35);
  sky = mix(sky, vec3(0.8, 0.76, 0.7), cloud * smoothstep(0.02, 0.2, up) * 0.7);
  sky += vec3(1.0, 0.8, 0.5) * (0.25 * pow(sunward, 12.0) + 0.9 * pow(sunward, 300.0));
  const float trees = treeline(direction.xz);
  if (up < trees) {
    const vec2 around = normalize(direction.xz);
    const float shade = cellNoise(around * 60.0 + vec2(0.0, up * 60.0));
    const vec3 leaves = mix(vec3(0.02, 0.06, 0.03), vec3(0.09, 0.17, 0.05), shade);
    const vec3 lit = leaves + vec3(0.08, 0.07, 0.02) * smoothstep(trees - 0.05, trees, up) * shade;
    sky = mix(lit, vec3(0.25, 0.32, 0.33), 0.35 * (1.0 - smoothstep(-0.02, 0.08, up)));
  }
  return sky;
}

// The grass of the bank at a point, lit by the sun.
vec3 bankColour(vec2 at, vec3 normal) {
  const float tuft = cellNoise(at * 1.7) * 0.6 + cellNoise(at * 7.0) * 0.4;
  vec3 grass = mix(vec3(0.05, 0.13, 0.03), vec3(0.16, 0.24, 0.06), tuft);
  grass = mix(vec3(0.12, 0.1, 0.06), grass, smoothstep(kPondRadius, kPondRadius + 1.2, length(at)));
  return grass * (0.55 + 0.6 * max(dot(normal, normalize(kSun)), 0.0));
}

// The pond's water seen along `view` with the surface's `normal` at `at`: the sky and trees mirrored, the green
// depths below, darker toward the middle.
vec3 waterColour(vec2 at, vec3 normal, vec3 view) {
  const vec3 mirrored = reflect(view, normal);
  const float fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(-view, normal), 0.0), 5.0);
  const vec3 reflected = 0.8 * spoutSky(vec3(mirrored.x, max(mirrored.y, 0.0), mirrored.z));
  const float r = length(at);
  const vec3 deep = mix(vec3(0.01, 0.05, 0.06), vec3(0.03, 0.08, 0.05), smoothstep(4.0, kPondRadius, r));
  const vec3 weeds = vec3(0.02, 0.05, 0.02) * cellNoise(at * 0.8);
  return mix(deep + weeds, reflected, clamp(fresnel, 0.0, 1.0));
}
