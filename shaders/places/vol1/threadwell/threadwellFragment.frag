#version 460
// Threadwell: luminous filaments spiralling into a well at the centre, drawn over the previous picture pulled
// slowly inwards and turned, so that every thread leaves a fading wake. Each ring launched by a strong sound
// event swells outwards as a petalled loop of light and feeds its glow into the wake.
//
// The picture is drawn on software graphics too, so each pixel does as little as it can: the distance and
// angle from the well are found once; a sine or cosine whose angle steps by a fixed amount from one filament to
// the next is found once and turned by that step (the angle-sum rule) rather than found again; and a ring that
// is not showing costs nothing.
layout(std430, set = 0, binding = 16) readonly buffer Threadwell { float words[552]; } threadwell;
layout(set = 0, binding = 96) uniform texture2D previousPicture;
layout(set = 0, binding = 160) uniform sampler previousLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kRings = 8;
const int kFilaments = 5;
const float kTau = 6.28318530718;
// The palette's channels a third of a turn apart: the cosine and sine of tau times 0, 0.33 and 0.67.
const vec3 kPaletteCos = vec3(1.0, -0.48175367, -0.48175367);
const vec3 kPaletteSin = vec3(0.0, 0.87630668, -0.87630668);

float word(int index) { return threadwell.words[index]; }
float band(int index) { return word(175 + clamp(index, 0, 191)); }

// A unit vector (cos, sin) turned on by the angle whose cosine and sine are `step`.
vec2 turned(vec2 angle, vec2 step) {
  return vec2(angle.x * step.x - angle.y * step.y, angle.y * step.x + angle.x * step.y);
}

vec2 unitAt(float angle) { return vec2(cos(angle), sin(angle)); }

// The cosine palette 0.5 + 0.5 cos(tau (t + (0, 0.33, 0.67))), given cos and sin of tau t: soft colours in
// linear light.
vec3 palette(vec2 angle) { return 0.5 + 0.5 * (angle.x * kPaletteCos - angle.y * kPaletteSin); }

// Threads wound round the well: bright where the spiral phase crosses a whole turn, thin as a hair. Filament i
// winds 2 + i times round, twists by 2 + 0.7 i + 1.5 sin(time / 20 + i), wobbles by 0.15 sin(9 r - 0.7 time
// + 1.7 i) and takes its colour from the palette at 0.08 i + time / 200 + 0.4 r + 0.3 mid.
vec3 filaments(float r, float a, float time, float low, float mid, float high) {
  const float spiral = log(r + 0.02) * 3.0;
  const float fade = smoothstep(1.35, 0.1, r) * smoothstep(0.0, 0.12, r);
  const int ring = int(clamp(r, 0.0, 1.0) * 150.0);
  vec2 twistTurn = unitAt(time * 0.05);
  vec2 wobbleTurn = unitAt(r * 9.0 - time * 0.7);
  vec2 colourTurn = unitAt(kTau * (0.05 * time * 0.1 + r * 0.4 + mid * 0.3));
  const vec2 stepOne = unitAt(1.0);
  const vec2 stepWobble = unitAt(1.7);
  const vec2 stepColour = unitAt(kTau * 0.08);
  vec3 light = vec3(0.0);
  for (int i = 0; i < kFilaments; ++i) {
    const float fi = float(i);
    const float twist = 2.0 + fi * 0.7 + 1.5 * twistTurn.y;
    const float phase = a * (2.0 + fi) + twist * spiral - time * (0.21 + 0.05 * fi);
    const float wobble = 0.15 * wobbleTurn.y;
    const float line = abs(sin(0.5 * (phase + wobble)));
    const float level = band(ring + i * 7);
    const float width = 0.012 + 0.02 * level + 0.01 * low;
    const float glow = width / (line + width);
    light += palette(colourTurn) * (glow * glow * fade * (0.25 + 0.9 * level + 0.4 * high));
    twistTurn = turned(twistTurn, stepOne);
    wobbleTurn = turned(wobbleTurn, stepWobble);
    colourTurn = turned(colourTurn, stepColour);
  }
  return light * 0.35;
}

// The rings swelling out from the well, each rim broken into `petals` lobes and turned by `turn`. The loop has a
// fixed count, so each ring's words are read at fixed places, and a ring not showing is stepped over whole.
vec3 rings(float r, float a) {
  vec3 light = vec3(0.0);
  for (int k = 0; k < kRings; ++k) {
    const float age = word(394 + k);
    if (age < 0.0) continue;
    const float scale = word(402 + k), strength = word(410 + k);
    const float petals = word(418 + k), turn = word(426 + k);
    const float rim = age * scale * 0.32 * (1.0 + 0.08 * cos(petals * (a + turn) + age * 2.0));
    const float off = (r - rim) / (0.01 + 0.02 * age);
    const float fade = exp(-age * 1.1) * smoothstep(3.8, 2.8, age);
    const vec3 tint = palette(unitAt(kTau * (turn * 0.159 + 0.6 + age * 0.1)));
    light += tint * (exp(-off * off) * fade * strength * 1.6);
  }
  return light;
}

void main() {
  const float time = word(0);
  const float aspect = max(word(6), 0.01);
  const float low = word(9), mid = word(10), high = word(11);
  const vec2 p = (pictureCoordinate - 0.5) * vec2(aspect, 1.0) * 2.0;
  const float r = length(p);
  const float a = atan(p.y, p.x);

  vec3 light = vec3(0.0);
  if (word(22) > 0.5) {
    // The wake: the last picture drawn towards the well and turned a little, fading as it goes.
    const float turn = 0.004 + 0.01 * low;
    const mat2 spin = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    const vec2 q = spin * p * (0.985 - 0.01 * mid);
    const vec2 back = q / (vec2(aspect, 1.0) * 2.0) + 0.5;
    light += texture(sampler2D(previousPicture, previousLinear), back).rgb * 0.84;
  }

  light += filaments(r, a, time, low, mid, high) + rings(r, a);
  const float well = exp(-r * 7.0);
  light += vec3(0.35, 0.5, 1.0) * well * (0.3 + low);
  colour = vec4(min(light, vec3(8.0)), 1.0);
}
