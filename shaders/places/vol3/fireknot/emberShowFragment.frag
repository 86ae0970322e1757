#version 460
// The flame shown full screen: the quarter-size picture, bent about the middle by the melody's pitch (a rising
// tune draws the knot in, a falling one lets it out), over a faint warm glow, brought into range. The picture is
// stretched four times each way, so it is read through a smooth cubic rather than straight lines between its
// pixels (which leave a staircase along every thread of the knot), a wide halo of its own light is added round
// the fire, and the dark is dithered so that its faint gradient shows no bands.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 16) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(set = 0, binding = 96) uniform texture2D flame;
layout(set = 0, binding = 160) uniform sampler flameLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 flameAt(vec2 at) { return max(texture(sampler2D(flame, flameLinear), at).rgb, vec3(0.0)); }

// A cubic B-spline read from four linear reads: smooth across the quarter-size pixels, with no ringing. Its
// weights and places are worked out once, to be read again a whole number of pixels away.
struct CubicReads {
  vec2 lowAt, highAt, low, high;
};

CubicReads cubicReads(vec2 at, vec2 size) {
  const vec2 texel = at * size - 0.5;
  const vec2 base = floor(texel);
  const vec2 f = texel - base;
  const vec2 w0 = (1.0 - f) * (1.0 - f) * (1.0 - f) / 6.0;
  const vec2 w1 = (4.0 - 6.0 * f * f + 3.0 * f * f * f) / 6.0;
  const vec2 w3 = f * f * f / 6.0;
  const vec2 w2 = 1.0 - w0 - w1 - w3;
  const vec2 low = w0 + w1, high = w2 + w3;
  return CubicReads((base - 0.5 + w1 / low) / size, (base + 1.5 + w3 / high) / size, low, high);
}

vec3 cubicFlame(CubicReads r, vec2 shift) {
  const vec2 lowAt = r.lowAt + shift, highAt = r.highAt + shift;
  return r.low.x * r.low.y * flameAt(lowAt) + r.high.x * r.low.y * flameAt(vec2(highAt.x, lowAt.y)) +
         r.low.x * r.high.y * flameAt(vec2(lowAt.x, highAt.y)) + r.high.x * r.high.y * flameAt(highAt);
}

vec3 smoothFlame(vec2 at, vec2 size) { return cubicFlame(cubicReads(at, size), vec2(0.0)); }

layout(constant_id = 1) const bool emberOneHaloRing = false;

// The fire's halo: its light gathered from two rings round the point, the nearer weighing more; or, where every
// read counts, from three points a third of a turn apart at about their weighted mean distance, each a whole
// number of the flame's pixels from the point so that all share its cubic weights. Each point is read through
// the same smooth cubic as the flame: a straight-line read starts from the dark with a corner, and four times
// stretched those corners would stand along the halo's rim as steps of four screen pixels.
vec3 halo(CubicReads reads, vec2 at, vec2 size) {
  vec3 sum = vec3(0.0);
  if (emberOneHaloRing) {
    const vec2 ring[3] = vec2[3](vec2(4.0, 0.0), vec2(-2.0, 4.0), vec2(-2.0, -4.0));
    for (int i = 0; i < 3; ++i) sum += cubicFlame(reads, ring[i] / size);
    return sum / 3.0;
  }
  for (int i = 0; i < 8; ++i) {
    const float a = 0.785398 * float(i) + 0.39;
    const vec2 d = vec2(cos(a), sin(a)) / size;
    sum += smoothFlame(at + d * 3.0, size) * 0.7 + smoothFlame(at + d * 7.0, size) * 0.3;
  }
  return sum / 8.0;
}

void main() {
  const float pitch = clamp(ember.words[3], 0.5, 2.0);
  const vec2 at = 0.5 + (pictureCoordinate - 0.5) * mix(1.0, pitch, 0.25);
  const vec2 size = vec2(textureSize(sampler2D(flame, flameLinear), 0));
  const CubicReads reads = cubicReads(at, size);
  const vec3 light = cubicFlame(reads, vec2(0.0)) + 0.35 * halo(reads, at, size);
  const float aspect = max(ember.words[0], 1e-3);
  const vec2 centred = (pictureCoordinate - 0.5) * vec2(aspect, 1.0);
  const vec3 ground = vec3(0.012, 0.004, 0.002) * (1.0 - 0.6 * length(centred));
  const vec3 shown = (light + max(ground, vec3(0.0))) * 1.4;
  // Half a step of the screen's eight-bit code either way, taken in its gamma so it is as fine in the dark as
  // in the light.
  const float dither = (unit24(uint(gl_FragCoord.x) * 7919u + uint(gl_FragCoord.y) * 104729u) - 0.5) / 255.0;
  const vec3 coded = pow(shown / (1.0 + shown), vec3(1.0 / 2.2)) + dither;
  colour = vec4(pow(max(coded, vec3(0.0)), vec3(2.2)), 1.0);
}
