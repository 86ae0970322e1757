#version 460
#extension GL_GOOGLE_include_directive : require
// The nebula: value noise warped by noise warped by noise, so that the gas folds into filaments and lanes. The
// drift phase (word 443) moves the layers against each other, faster on strong bass; the sway (word 444) turns
// the whole cloud and bends its folds; the colours turn slowly round with the drift and the sway and brighten
// with the middle and high bands. With pictures chosen, the current picture and the one coming in (slots 0 and 1,
// cross-faded by word 448) glow through the gas, brightest where it is dense, and ripple with its folds.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer NebulaBlock { float words[552]; } nebula;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const mat2 kOctaveTurn = mat2(1.6, 1.2, -1.2, 1.6);

float word(int index) { return nebula.words[index]; }

// A hash of a lattice point made of a few multiplies, cheap on software graphics.
float hash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float noise(vec2 p) {
  const vec2 cell = floor(p);
  const vec2 f = fract(p);
  const vec2 u = f * f * (3.0 - 2.0 * f);
  const float a = hash(cell), b = hash(cell + vec2(1.0, 0.0));
  const float c = hash(cell + vec2(0.0, 1.0)), d = hash(cell + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Two octaves for the warps, which only bend the gas, and three for the gas itself: the software graphics draw
// this at the whole picture's size every frame.
float fbm2(vec2 p) { return 0.5 * noise(p) + 0.25 * noise(kOctaveTurn * p) + 0.125; }

float fbm3(vec2 p) {
  float sum = 0.5 * noise(p);
  p = kOctaveTurn * p;
  sum += 0.25 * noise(p);
  p = kOctaveTurn * p;
  return sum + 0.125 * noise(p);
}

// The colour turned by `angle` round the grey axis.
vec3 turnedHue(vec3 c, float angle) {
  const vec3 grey = vec3(0.57735027);
  const float cosine = cos(angle);
  return c * cosine + cross(grey, c) * sin(angle) + grey * dot(grey, c) * (1.0 - cosine);
}

// The picture's coordinate when it covers the whole target at its own aspect.
vec2 covering(vec2 uv, texture2D picture, float aspect) {
  const vec2 size = vec2(textureSize(sampler2D(picture, pictureLinear), 0));
  const float pictureAspect = size.x / max(size.y, 1.0);
  vec2 scale = aspect > pictureAspect ? vec2(1.0, pictureAspect / aspect) : vec2(aspect / pictureAspect, 1.0);
  return (uv - 0.5) * scale + 0.5;
}

void main() {
  const float aspect = max(word(6), 0.01);
  const float mid = word(10), high = word(11);
  const float drift = word(443), sway = word(444);
  const float turn = 0.15 * sway + 0.02 * drift;
  const mat2 spin = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
  const vec2 p = spin * ((pictureCoordinate - 0.5) * vec2(aspect, 1.0) * 2.4);

  const vec2 q = vec2(fbm2(p + vec2(0.0, 0.31 * drift)), fbm2(p + vec2(5.2, 1.3) - 0.23 * drift));
  const vec2 r = vec2(fbm2(p + 3.2 * q + vec2(1.7, 9.2) + 0.15 * drift + sway),
                      fbm2(p + 3.2 * q + vec2(8.3, 2.8) - 0.126 * drift));
  const float gas = fbm3(p + 3.6 * r + vec2(0.0, 0.05 * drift)) + 0.0625;

  // Glowing gas in magenta and blue over deep space, lanes of warm light where the layers fold, and dark dust
  // where the second warp runs high; the whole palette turns slowly round the grey axis with the drift.
  const float density = smoothstep(0.32, 0.9, gas);
  const float hueTurn = 0.05 * drift + 0.6 * sway;
  const vec3 cloud = turnedHue(mix(vec3(0.55, 0.08, 0.45), vec3(0.08, 0.3, 0.85), smoothstep(0.2, 0.8, q.x)),
                               hueTurn);
  vec3 light = vec3(0.004, 0.006, 0.018) + cloud * density * density * 1.5;
  const float fold = smoothstep(0.05, 0.0, abs(r.x - q.y)) * density;
  light += turnedHue(vec3(1.0, 0.62, 0.3), hueTurn * 0.5) * fold * (0.15 + 1.2 * high);
  light *= 1.0 - 0.75 * smoothstep(0.55, 0.85, r.y);
  light *= 0.6 + 1.2 * mid;

  if (word(447) > 0.5) {
    const vec2 ripple = (r - 0.5) * 0.045;
    const vec3 current = texture(sampler2D(currentPicture, pictureLinear),
                                 chosenPictureSpot(covering(pictureCoordinate, currentPicture, aspect)) + ripple).rgb;
    const vec3 incoming = texture(sampler2D(incomingPicture, pictureLinear),
                                  chosenPictureSpot(covering(pictureCoordinate, incomingPicture, aspect)) + ripple).rgb;
    const vec3 picture = mix(current, incoming, clamp(word(448), 0.0, 1.0));
    light = mix(light * 0.6, picture * (0.25 + 1.2 * density), 0.7) + light * fold * 0.5;
  }
  colour = vec4(light, 1.0);
}
