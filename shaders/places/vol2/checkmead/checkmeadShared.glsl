// What every meadow shader shares: the 688-byte block (its binding chosen by the includer through
// CHECKMEAD_BLOCK_BINDING), the hash family, the value noise, the flower placement the processor copies so that
// butterflies land where flowers are drawn, and the light of the summer afternoon.
layout(std430, set = 0, binding = CHECKMEAD_BLOCK_BINDING) readonly buffer CheckmeadBlock {
  mat4 viewProjection;          // 0
  mat4 previousViewProjection;  // 64
  vec4 eyeNear;                 // 128: eye, near plane
  vec4 previousEye;             // 144
  vec4 rightSpread;             // 160: right, tangent of half the view times the aspect
  vec4 upTangent;               // 176: camera up, tangent of half the view
  vec4 forwardAxis;             // 192
  vec4 jitterTraced;            // 208: jitter, traced size
  vec4 timeBend;                // 224: time, previous time, gust, steady
  vec4 windSpeed;               // 240: cos, sin of the wind, gust speed
  vec4 sunStrength;             // 256: sun direction, its strength
  vec4 chartMean;               // 272
  vec4 reachDetail;             // 288: reach, detail falloff, flat ground
  vec4 chart[24];               // 304: linear colours of the chart
} meadow;

const uint kFlowerTag = 0x464C5752u;  // FLWR
const uint kClumpTag = 0x434C4D50u;   // CLMP
const float kTau = 6.2831853;

uint hashMix(uint x) {
  x *= 0x7feb352du;
  x ^= x >> 15;
  return x * 0x846ca68bu;
}
uint hashPre(uint x) { return x ^ (x >> 16); }
uint lowbias(uint x) { return hashPre(hashMix(hashPre(x))); }
uint meadowKey(uint a, uint b, uint c, uint tag) { return hashMix(hashPre(lowbias(lowbias(a ^ tag) ^ b) ^ c)); }
float meadowUnit(uint key, uint k) { return float(hashPre(hashMix(key ^ k)) >> 8) * (1.0 / 16777216.0); }

float cornerHash(vec3 p) {
  vec3 q = fract(p * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float valueNoise(vec3 p) {
  const vec3 i = floor(p);
  const vec3 t = p - i;
  const vec3 f = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
  const float a = mix(mix(cornerHash(i), cornerHash(i + vec3(1, 0, 0)), f.x),
                      mix(cornerHash(i + vec3(0, 1, 0)), cornerHash(i + vec3(1, 1, 0)), f.x), f.y);
  const float b = mix(mix(cornerHash(i + vec3(0, 0, 1)), cornerHash(i + vec3(1, 0, 1)), f.x),
                      mix(cornerHash(i + vec3(0, 1, 1)), cornerHash(i + vec3(1, 1, 1)), f.x), f.y);
  return mix(a, b, f.z);
}

// The detail level of a distance, over the block's detail falloff (8 m on a graphics card): 0 nearer than 3 m,
// 1 at 10.5 m, 2 from 18 m at 8 m. The processor's copy (checkmeadLevel) is the same function.
float meadowLevel(float d) {
  const float scaled = d / meadow.reachDetail.y;
  return clamp(scaled - 0.375, 0.0, 1.0) + clamp(scaled - 1.25, 0.0, 1.0);
}

// How far the wind bends a stalk standing at (x, z) at time t, over its stalk length: along the wind and across.
vec2 windBend(vec2 at, float t, float phase) {
  const vec2 wind = meadow.windSpeed.xy;
  const float speed = meadow.windSpeed.z;
  const float n = valueNoise(vec3((at - wind * speed * t) * 0.12, 0.05 * t));
  const float sway = sin(1.3 * t * (phase + 1.0) + kTau * phase);
  const float flutter = 0.04 * sin(4.1 * t * (0.8 + 0.4 * phase) + 17.0 * phase);
  const float bend = meadow.timeBend.z * n + meadow.timeBend.w * (0.65 + 0.35 * sway);
  return vec2(wind.x * bend - wind.y * flutter, wind.y * bend + wind.x * flutter);
}

struct FlowerHead {
  vec3 base;
  vec3 head;
  vec3 facing;
  float stem;
  uint key;
};

FlowerHead flowerHead(ivec2 cell, uint slot, float t) {
  FlowerHead f;
  f.key = meadowKey(uint(cell.x), uint(cell.y), slot, kFlowerTag);
  const float px = float(cell.x) + (float(slot & 7u) + 0.1 + 0.8 * meadowUnit(f.key, 1u)) / 8.0;
  const float pz = float(cell.y) + (float(slot >> 3) + 0.1 + 0.8 * meadowUnit(f.key, 2u)) / 8.0;
  f.stem = 0.22 + 0.4 * meadowUnit(f.key, 3u);
  const float phase = meadowUnit(f.key, 7u);
  const float azimuth = kTau * meadowUnit(f.key, 9u);
  const float lean = meadowUnit(f.key, 10u) * 0.2 * f.stem;
  const vec2 d = 0.55 * f.stem * windBend(vec2(px, pz), t, phase) + lean * vec2(cos(azimuth), sin(azimuth));
  const float y = f.stem * (1.0 - min(0.45, 0.5 * dot(d, d) / max(f.stem * f.stem, 1e-8)));
  f.base = vec3(px, 0.0, pz);
  f.head = vec3(px + d.x, y, pz + d.y);
  vec3 v = vec3(2.0 * d.x, y + 1e-6, 2.0 * d.y);
  f.facing = vec3(0.0);
  if (length(v) > 0.0) {
    v = normalize(v);
    v.xz += 0.35 * meadow.sunStrength.xz;
    if (length(v) > 0.0) f.facing = normalize(v);
  }
  return f;
}

// The clump a slot belongs to: its quarter square of the cell, and that square's centre.
uint clumpOf(uint slot) { return ((slot >> 1) & 3u) | ((slot >> 4) << 2); }
vec2 clumpCentre(ivec2 cell, uint slot) {
  return vec2(cell) + 0.25 * (vec2(float((slot >> 1) & 3u), float(slot >> 4)) + 0.5);
}

float levelAt(vec2 at) {
  const vec3 e = meadow.eyeNear.xyz;
  return meadowLevel(length(vec3(at.x - e.x, e.y, at.y - e.z)));
}

bool flowerExists(ivec2 cell, uint slot, float level) {
  const float own = meadowUnit(meadowKey(uint(cell.x), uint(cell.y), slot, kFlowerTag), 14u);
  const float together = meadowUnit(meadowKey(uint(cell.x), uint(cell.y), clumpOf(slot), kClumpTag), 14u);
  return level + own < 1.0 && level + together < 2.0;
}

// Flowers of a clump mostly share one chart colour; the odd one wears its own.
uint flowerPatch(ivec2 cell, uint slot, uint key) {
  const uint clumpKey = meadowKey(uint(cell.x), uint(cell.y), clumpOf(slot), kClumpTag);
  const bool ownColour = meadowUnit(key, 4u) < 0.3;
  return uint(floor(meadowUnit(ownColour ? key : clumpKey, 5u) * 23.999));
}

// The light of the afternoon: the sun's colour and the sky's.
const vec3 kSunColour = vec3(1.0, 0.9, 0.76);
const vec3 kSkyZenith = vec3(0.10, 0.24, 0.62);
const vec3 kSkyHorizon = vec3(0.62, 0.74, 0.90);
const vec3 kHaze = vec3(0.58, 0.68, 0.80);

vec3 skyColour(vec3 dir) {
  const vec3 sun = meadow.sunStrength.xyz;
  const float up = max(dir.y, 0.0);
  vec3 sky = mix(kSkyHorizon, kSkyZenith, pow(up, 0.55));
  const float toward = max(dot(dir, sun), 0.0);
  sky += kSunColour * (0.35 * pow(toward, 8.0) + 0.25 * pow(toward, 64.0));
  return sky;
}

// The meadow far beyond the drawn reach, and the ground where no mesh covers it: greens with the flowers'
// colours blended in by clump, going into the haze.
vec3 distantMeadow(vec2 at, float distance) {
  const float n = valueNoise(vec3(at * 0.35, 1.7));
  const float m = valueNoise(vec3(at * 1.3, 4.1));
  vec3 green = mix(meadow.chart[3].rgb, meadow.chart[13].rgb * 0.7, n);
  green = mix(green, meadow.chart[10].rgb * 0.8, 0.35 * m);
  const ivec2 cell = ivec2(floor(at));
  const uint key = meadowKey(uint(cell.x), uint(cell.y), uint(fract(at.y) * 4.0) * 4u + uint(fract(at.x) * 4.0),
                             kClumpTag);
  const vec3 bloom = meadow.chart[uint(floor(meadowUnit(key, 5u) * 23.999))].rgb;
  return mix(green * 0.55, bloom, 0.22 * smoothstep(0.3, 0.9, m));
}

vec3 lit(vec3 albedo, vec3 normal, vec3 toEye, float translucency, float occlusion) {
  const vec3 sun = meadow.sunStrength.xyz;
  const vec3 n = dot(normal, toEye) < 0.0 ? -normal : normal;
  const float facing = dot(n, sun);
  const float direct = max(facing, 0.0);
  const float through = translucency * max(-facing, 0.0) * (0.4 + 0.6 * max(dot(-toEye, sun), 0.0));
  const vec3 skyLight = mix(kSkyHorizon * 0.5, kSkyZenith * 1.2, 0.5 + 0.5 * n.y);
  const vec3 light = kSunColour * meadow.sunStrength.w * 0.55 * (direct + through) + skyLight * 0.9 * occlusion;
  return albedo * light;
}

vec3 hazed(vec3 colour, vec3 dir, float distance) {
  const float amount = 1.0 - exp(-distance * 0.012);
  return mix(colour, mix(kHaze, skyColour(normalize(vec3(dir.x, 0.02, dir.z))), 0.5), amount);
}
