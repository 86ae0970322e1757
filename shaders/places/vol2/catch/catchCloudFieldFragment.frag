#version 460
// The Catch's sky, painted once into a large picture that the gems refract: a dusk of deep blue rising to
// violet, with banks of cloud lit from below in rose and amber and a few brighter rims, drawn from layered noise.
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// A well-mixed hash of a whole-numbered cell, 0 to 1, free of the rows and stripes of cheaper ones.
float hash(vec2 p) {
  uvec2 q = uvec2(ivec2(floor(p)) + 32768);
  uint h = q.x * 1597334677u ^ q.y * 3812015801u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return float(h) / 4294967296.0;
}

float noise(vec2 p) {
  const vec2 i = floor(p);
  const vec2 f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

float clouds(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.5;
  mat2 turn = mat2(1.6, 1.2, -1.2, 1.6);
  for (int octave = 0; octave < 7; ++octave) {
    sum += amplitude * noise(p);
    p = turn * p + 3.1;
    amplitude *= 0.5;
  }
  return sum;
}

void main() {
  const vec2 p = vec2(pictureCoordinate.x * 1.5, pictureCoordinate.y);
  const float height = 1.0 - pictureCoordinate.y;
  vec3 sky = mix(vec3(0.006, 0.012, 0.045), vec3(0.030, 0.018, 0.080), smoothstep(0.0, 1.0, height));
  sky = mix(sky, vec3(0.12, 0.05, 0.08), smoothstep(0.35, 0.0, height) * 0.6);
  // Two banks of cloud drifting across, warped by a slower noise so their edges curl.
  const vec2 warp = vec2(clouds(p * 2.0 + 7.0), clouds(p * 2.0 - 3.0)) - 0.5;
  const float bank = clouds(p * vec2(3.0, 5.0) + warp * 1.4);
  const float band = smoothstep(0.15, 0.55, 1.0 - abs(height - 0.38) * 2.4) + 0.5 * smoothstep(0.2, 0.9, height);
  const float cover = smoothstep(0.42, 0.78, bank) * clamp(band, 0.0, 1.0);
  // Lit from below: the under side of every cloud glows warm, the tops stay cool.
  const float under = clamp(clouds(p * vec2(3.0, 5.0) + warp * 1.4 + vec2(0.0, 0.04)) - bank + 0.5, 0.0, 1.0);
  const vec3 lit = mix(vec3(0.09, 0.08, 0.20), vec3(0.62, 0.26, 0.24), under * under) * (0.5 + 0.5 * height);
  const float rim = smoothstep(0.70, 0.80, bank) * smoothstep(0.95, 0.80, bank);
  vec3 painted = mix(sky, lit, cover) + rim * vec3(1.2, 0.75, 0.45) * 0.5 * clamp(band, 0.0, 1.0);
  // Faint stars in the clear sky above.
  const float star = step(0.9975, hash(floor(pictureCoordinate * vec2(2304.0, 1536.0) / 3.0)));
  painted += star * (1.0 - cover) * smoothstep(0.4, 1.0, height) * vec3(0.8, 0.85, 1.0);
  colour = vec4(painted, 1.0);
}
