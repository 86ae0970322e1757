// What the Sea's stages share: the 272-byte block (define OCEAN_BLOCK_BINDING first), the swell the sea, the buoy
// and the splashes ride on, the sky and the haze that greys what lies far off.
struct OceanBlock {
  mat4 viewProjection;
  vec3 eye;
  float time;
  vec3 forward;
  float tanHalfView;
  vec3 right;
  float aspect;
  vec3 up;
  float unused31;
  vec4 sun;      // direction, strength
  vec4 air;      // haze thickness, horizon brightness, the water's reflection
  uvec4 sizes;   // drawing width and height, the sea grid's columns and rows
  float seaFar;  // where the sea grid ends
  float seaHaze;
  uint splashCount;
  uint instanceCount;
  vec4 ship;      // x, 0, z, heading
  vec4 shipLook;  // scale, kind, random bits, 0
  vec4 hull;
  vec4 shipSecond;
  vec4 buoy;      // x, lamp period, z, size
};
layout(std430, set = 0, binding = OCEAN_BLOCK_BINDING) readonly buffer OceanBlockBuffer { OceanBlock ocean; };

const float kOceanPi = 3.14159265;

// Five swells, each {direction x, direction z, wavelength, height}.
const vec4 kSwells[5] = vec4[5](vec4(0.28, 0.96, 23.0, 0.17), vec4(-0.55, 0.83, 13.0, 0.11),
                                vec4(0.82, 0.57, 8.3, 0.07), vec4(-0.12, 0.99, 5.1, 0.045),
                                vec4(0.63, -0.35, 3.2, 0.028));

// The sea's height at `xz` and its slope (d/dx, d/dz); `detail` 0 leaves out the short waves.
vec3 swell(vec2 xz, float t, float detail) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 5; ++i) {
    const vec2 d = normalize(kSwells[i].xy);
    const float k = 2.0 * kOceanPi / kSwells[i].z;
    const float w = sqrt(9.81 * k);
    const float a = kSwells[i].w * (i < 3 ? 1.0 : detail);
    const float phase = k * dot(d, xz) - w * t + float(i) * 1.7;
    // A sharpened sine: crests narrower than troughs.
    const float s = sin(phase);
    const float c = cos(phase);
    const float crest = 0.5 * (s + 1.0);
    sum.x += a * (2.0 * crest * crest - 1.0);
    sum.yz += a * 2.0 * crest * c * k * d;
  }
  return sum;
}

// Ripples on top of the swell, for the normals of near water only.
vec2 ripples(vec2 xz, float t) {
  vec2 slope = vec2(0.0);
  const vec3 r[4] = vec3[4](vec3(0.9, 0.42, 1.9), vec3(-0.3, 0.95, 1.2), vec3(0.5, -0.86, 0.75),
                            vec3(-0.95, -0.3, 0.47));
  for (int i = 0; i < 4; ++i) {
    const vec2 d = normalize(r[i].xy);
    const float k = 2.0 * kOceanPi / r[i].z;
    const float w = sqrt(9.81 * k);
    slope += 0.018 * r[i].z * cos(k * dot(d, xz) - w * t + float(i) * 2.3) * k * d;
  }
  return slope;
}

vec3 sunDirection() { return normalize(ocean.sun.xyz); }

// The sky along `dir`: deep blue overhead, pale at the horizon, a warm glow and disc round the sun.
vec3 skyColour(vec3 dir) {
  const float up = max(dir.y, 0.0);
  const vec3 zenith = vec3(0.06, 0.17, 0.48);
  const vec3 horizon = vec3(0.40, 0.52, 0.66) * ocean.air.y;
  vec3 sky = mix(horizon, zenith, pow(up, 0.45));
  const float toSun = max(dot(dir, sunDirection()), 0.0);
  sky += vec3(1.0, 0.78, 0.52) * (0.25 * pow(toSun, 8.0) + 0.5 * pow(toSun, 64.0));
  sky += vec3(1.0, 0.9, 0.75) * 40.0 * smoothstep(0.99965, 0.99985, toSun);
  return sky;
}

// The colour of far-off air the eye looks through.
vec3 hazeColour(vec3 dir) {
  const float toSun = max(dot(normalize(vec3(dir.x, 0.0, dir.z)), normalize(vec3(ocean.sun.x, 0.0, ocean.sun.z))), 0.0);
  return vec3(0.46, 0.56, 0.67) * ocean.air.y + vec3(0.25, 0.17, 0.07) * pow(toSun, 6.0);
}

vec3 withHaze(vec3 colour, float distance, vec3 dir) {
  const float haze = 1.0 - exp(-distance * ocean.seaHaze * ocean.air.x * 0.6);
  return mix(colour, hazeColour(dir), haze);
}

// Open water seen along `dir` with surface normal `n`: the sky mirrored by Fresnel's law, the deep's blue-green
// and the light scattered up through crests, and the sun's glitter (`sparkle` dims it where the ripples it
// would show are wider than a pixel's worth of water, close to the eye).
vec3 waterColour(vec3 dir, vec3 n, float crest, float sparkle) {
  const vec3 mirrored = reflect(dir, n);
  const float facing = clamp(dot(-dir, n), 0.0, 1.0);
  const float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
  const vec3 deep = vec3(0.006, 0.035, 0.06) + vec3(0.01, 0.09, 0.085) * clamp(crest, 0.0, 1.0);
  const vec3 sky = skyColour(vec3(mirrored.x, abs(mirrored.y), mirrored.z));
  const float glitter = pow(max(dot(mirrored, sunDirection()), 0.0), 250.0) * 3.0 * sparkle;
  const float light = max(dot(n, sunDirection()), 0.0);
  return mix(deep * (0.6 + 0.6 * light), sky * ocean.air.z * 2.2, fresnel) + vec3(1.0, 0.92, 0.8) * glitter * ocean.sun.w;
}

// Clip position of a world point.
vec4 toClip(vec3 world) { return ocean.viewProjection * vec4(world, 1.0); }
