#version 460
// The dusk the flock flies against, drawn once for each picture size: a sky from deep blue overhead through
// violet and rose to the orange glow where the sun has just set, thin clouds lit pink from beneath, a dark far
// shore of low trees along the horizon, and below it still water holding the sky's colours, darker and bluer.
// The water's motion and its glints are the compose's.
layout(std430, set = 0, binding = 16) readonly buffer Values { vec4 values; } dusk;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kHorizon = 0.70;  // of the picture's height, from the top
const float kSunX = 0.64;     // of the picture's width

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float noise(vec2 p) {
  const vec2 i = floor(p);
  const vec2 f = p - i;
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

float layered(vec2 p) { return 0.55 * noise(p) + 0.3 * noise(p * 2.1 + 3.7) + 0.15 * noise(p * 4.3 + 9.1); }

// The sky at height h above the horizon (0 there, 1 at the top) and across distance x from the sun (aspect-true).
vec3 sky(float h, float x) {
  const vec3 ember = vec3(1.00, 0.36, 0.10);
  const vec3 rose = vec3(0.62, 0.20, 0.26);
  const vec3 violet = vec3(0.16, 0.09, 0.26);
  const vec3 night = vec3(0.018, 0.030, 0.095);
  vec3 c = mix(ember, rose, smoothstep(0.0, 0.16, h));
  c = mix(c, violet, smoothstep(0.10, 0.45, h));
  c = mix(c, night, smoothstep(0.35, 1.0, h));
  const float glow = exp(-x * x * 3.5) * exp(-h * 7.0);
  return c * (0.55 + 0.45 * exp(-x * x * 0.6)) + vec3(1.0, 0.55, 0.22) * glow * 0.9;
}

vec3 clouds(vec3 behind, float h, vec2 p, float x) {
  const float band = smoothstep(0.06, 0.14, h) * (1.0 - smoothstep(0.36, 0.55, h));
  const float streak = layered(vec2(p.x * 1.3, p.y * 9.0));
  const float thickness = smoothstep(0.5, 0.75, streak) * band;
  const float underside = smoothstep(0.75, 0.5, layered(vec2(p.x * 1.3, p.y * 9.0 + 0.25)));
  const vec3 lit = mix(vec3(0.20, 0.08, 0.14), vec3(1.0, 0.48, 0.34) * (0.6 + 0.8 * exp(-x * x * 2.0)), underside);
  return mix(behind, lit * (1.0 - 0.6 * h), thickness * 0.85);
}

void main() {
  const float aspect = max(dusk.values.x, 0.1);
  const vec2 uv = pictureCoordinate;
  const float fromSun = (uv.x - kSunX) * aspect;
  const vec2 p = vec2(uv.x * aspect, uv.y);
  vec3 c;
  if (uv.y < kHorizon) {
    const float h = (kHorizon - uv.y) / kHorizon;
    c = clouds(sky(h, fromSun), h, p, fromSun);
  } else {
    const float depth = (uv.y - kHorizon) / (1.0 - kHorizon);
    const float mirrored = clamp(depth * 0.55, 0.0, 1.0);
    c = sky(mirrored, fromSun) * mix(vec3(0.55, 0.55, 0.7), vec3(0.22, 0.26, 0.42), sqrt(depth));
    c += vec3(1.0, 0.45, 0.16) * exp(-pow(fromSun / (0.03 + 0.12 * depth), 2.0)) * (1.0 - depth) * 0.5;
  }
  // The far shore: low wooded hills, a darker line that sits on the horizon and breaks off over open water.
  const float ridge = 0.012 + 0.03 * layered(vec2(p.x * 6.0, 0.5)) * smoothstep(0.15, 0.55, noise(vec2(p.x * 1.6, 4.0)));
  const float shore = step(kHorizon - ridge, uv.y) * step(uv.y, kHorizon + 0.004);
  c = mix(c, vec3(0.012, 0.010, 0.022), shore);
  colour = vec4(c, 1.0);
}
