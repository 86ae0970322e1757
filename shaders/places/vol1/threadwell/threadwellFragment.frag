#version 460
// Threadwell: luminous filaments spiralling into a well at the centre, drawn over the previous picture pulled
// slowly inwards and turned, so that every thread leaves a fading wake. Each ring launched by a strong sound
// event swells outwards as a petalled loop of light and feeds its glow into the wake.
layout(std430, set = 0, binding = 16) readonly buffer Threadwell { float words[552]; } threadwell;
layout(set = 0, binding = 96) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler previousLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kRings = 8;
const float kTau = 6.28318530718;

float word(int index) { return threadwell.words[index]; }
float band(int index) { return word(175 + clamp(index, 0, 191)); }

// Soft colours round a cosine palette, in linear light.
vec3 palette(float t) { return 0.5 + 0.5 * cos(kTau * (t + vec3(0.0, 0.33, 0.67))); }

// Threads wound round the well: bright where the spiral phase crosses a whole turn, thin as a hair.
vec3 filaments(vec2 p, float time, float low, float mid, float high) {
  const float r = length(p);
  const float a = atan(p.y, p.x);
  vec3 light = vec3(0.0);
  for (int i = 0; i < 5; ++i) {
    const float fi = float(i);
    const float twist = 2.0 + fi * 0.7 + 1.5 * sin(time * 0.05 + fi);
    const float phase = a * (2.0 + fi) + twist * log(r + 0.02) * 3.0 - time * (0.21 + 0.05 * fi);
    const float wobble = 0.15 * sin(r * 9.0 - time * 0.7 + fi * 1.7);
    const float line = abs(sin(0.5 * (phase + wobble)));
    const float level = band(int(clamp(r, 0.0, 1.0) * 150.0) + i * 7);
    const float width = 0.012 + 0.02 * level + 0.01 * low;
    const float glow = width / (line + width);
    const float fade = smoothstep(1.35, 0.1, r) * smoothstep(0.0, 0.12, r);
    light += palette(0.08 * fi + 0.05 * time * 0.1 + r * 0.4 + mid * 0.3) * glow * glow * fade * (0.25 + 0.9 * level + 0.4 * high);
  }
  return light * 0.35;
}

// A ring swelling out from the well, its rim broken into `petals` lobes and turned by `turn`.
vec3 ring(vec2 p, float age, float scale, float strength, float petals, float turn) {
  const float r = length(p);
  const float a = atan(p.y, p.x);
  const float radius = age * scale * 0.32;
  const float rim = radius * (1.0 + 0.08 * cos(petals * (a + turn) + age * 2.0));
  const float width = 0.01 + 0.02 * age;
  const float body = exp(-pow((r - rim) / width, 2.0));
  const float fade = exp(-age * 1.1) * smoothstep(3.8, 2.8, age);
  return palette(turn * 0.159 + 0.6 + age * 0.1) * body * fade * strength * 1.6;
}

void main() {
  const float time = word(0);
  const float aspect = max(word(6), 0.01);
  const float low = word(9), mid = word(10), high = word(11);
  vec2 p = (pictureCoordinate - 0.5) * vec2(aspect, 1.0) * 2.0;

  vec3 light = vec3(0.0);
  vec3 rings = vec3(0.0);
  for (int k = 0; k < kRings; ++k) {
    const float age = word(394 + k);
    if (age < 0.0) continue;
    rings += ring(p, age, word(402 + k), word(410 + k), word(418 + k), word(426 + k));
  }

  if (word(22) > 0.5) {
    // The wake: the last picture drawn towards the well and turned a little, fading as it goes.
    const float turn = 0.004 + 0.01 * low;
    const mat2 spin = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    const vec2 q = spin * p * (0.985 - 0.01 * mid);
    const vec2 back = q / (vec2(aspect, 1.0) * 2.0) + 0.5;
    light += texture(sampler2D(previousPicture, previousLinear), back).rgb * 0.84;
  }

  light += filaments(p, time, low, mid, high) + rings;
  const float well = exp(-length(p) * 7.0);
  light += vec3(0.35, 0.5, 1.0) * well * (0.3 + low);
  colour = vec4(min(light, vec3(8.0)), 1.0);
}
