#version 460
#extension GL_GOOGLE_include_directive : require
// Worley's cells lit as relief. Each pixel is moved by the warp field (fragment buffer slot 2: 128 by 128
// vectors, one for every quarter unit of the pattern) and finds its three nearest feature points, each jittered
// within its lattice cell (jitter, word 461) and circling slowly with the churn (word 454). The distances,
// weighted by the walk (words 451 to 453), make a height field: its slopes are lit from the upper left, with a
// glint whose sharpness is word 463, and the borders between cells are creased (word 469). Each cell takes its
// colour from the chosen pictures (slots 0 and 1, cross-faded by word 471) where its feature point lies,
// stained-glass fashion, or from a palette walked by the music when no picture is chosen.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer WorleyBlock { float words[552]; } worley;
layout(std430, set = 0, binding = 18) readonly buffer WarpField { vec2 warp[]; } field;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kSide = 128;
// Lattice cells of the pattern across the picture's height.
const float kCellsDown = 5.0;
// Slope of the lit surface for each unit of the relief word and of the distances' gradient.
const float kReliefPerWord = 1.0 / 180.0;

float word(int index) { return worley.words[index]; }

vec2 hash2(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
  q += dot(q, q.yzx + 33.33);
  return fract((q.xx + q.yz) * q.zy);
}

vec2 warpAt(ivec2 cell) {
  const ivec2 wrapped = ivec2(cell.x & (kSide - 1), cell.y & (kSide - 1));
  return field.warp[wrapped.y * kSide + wrapped.x];
}

// The warp at pattern position p, blended between the four nearest vectors.
vec2 warpNear(vec2 p) {
  const vec2 at = p / max(word(457), 1e-3) - 0.5;
  const ivec2 base = ivec2(floor(at));
  const vec2 f = at - vec2(base);
  return mix(mix(warpAt(base), warpAt(base + ivec2(1, 0)), f.x),
             mix(warpAt(base + ivec2(0, 1)), warpAt(base + ivec2(1, 1)), f.x), f.y);
}

vec2 covering(vec2 uv, texture2D picture, float aspect) {
  const vec2 size = vec2(textureSize(sampler2D(picture, pictureLinear), 0));
  const float pictureAspect = size.x / max(size.y, 1.0);
  const vec2 scale = aspect > pictureAspect ? vec2(1.0, pictureAspect / aspect) : vec2(aspect / pictureAspect, 1.0);
  return (uv - 0.5) * scale + 0.5;
}

void main() {
  const float aspect = max(word(6), 0.01);
  const vec2 drift = vec2(word(458), word(459));
  const vec2 base = (pictureCoordinate - 0.5) * vec2(aspect, 1.0) * kCellsDown;
  // The warp field's amplitude of 1.3 bends the cells by up to about half a cell.
  const vec2 p = base + drift + warpNear(base + drift + 16.0) * 0.35;

  const float jitter = word(461);
  const float churn = word(454);
  const vec2 cell = floor(p);
  float d1 = 1e3, d2 = 1e3, d3 = 1e3;
  vec2 nearest = vec2(0.0), second = vec2(0.0), third = vec2(0.0);
  // A feature point strays up to about 0.52 of a cell from its cell's middle, and the third nearest can lie well
  // over a cell away: two rings of neighbours hold every candidate, so no distance jumps where the search moves on
  // at a lattice line.
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const vec2 lattice = cell + vec2(x, y);
      const vec2 h = hash2(lattice);
      const vec2 circling = 0.12 * vec2(cos(churn + 6.2832 * h.x), sin(churn + 6.2832 * h.y));
      const vec2 feature = lattice + 0.5 + jitter * (h - 0.5) + circling;
      const float d = length(feature - p);
      if (d < d1) {
        d3 = d2;
        third = second;
        d2 = d1;
        second = nearest;
        d1 = d;
        nearest = feature;
      } else if (d < d2) {
        d3 = d2;
        third = second;
        d2 = d;
        second = feature;
      } else if (d < d3) {
        d3 = d;
        third = feature;
      }
    }
  }
  const float height = word(451) * d1 + word(452) * d2 + word(453) * d3;
  // The slope is the height's own gradient, each distance rising straight away from its feature point, so the
  // relief is smooth from pixel to pixel whatever the picture's size (differences between neighbouring pixels
  // would be shared by each 2x2 block and show as steps once the half-size picture is scaled up). The relief word
  // of 48 gives slopes of about a quarter for the nearest distance alone.
  const vec2 gradient = word(451) * (p - nearest) / max(d1, 1e-4) + word(452) * (p - second) / max(d2, 1e-4) +
                        word(453) * (p - third) / max(d3, 1e-4);
  const vec2 slope = gradient * word(460) * kReliefPerWord;
  const vec3 normal = normalize(vec3(-slope, 1.0));
  const vec3 toLight = normalize(vec3(-0.5, 0.6, 0.65));
  const float diffuse = max(dot(normal, toLight), 0.0);
  const float glint = pow(max(dot(reflect(-toLight, normal), vec3(0.0, 0.0, 1.0)), 0.0), word(463) * 12.0);
  const float crease = 1.0 - exp(-word(469) * (d2 - d1) * 3.0);

  vec3 tint;
  if (word(470) > 0.5) {
    const vec2 featureUv = (nearest - drift) / (vec2(aspect, 1.0) * kCellsDown) + 0.5;
    const vec2 uv = mix(pictureCoordinate, featureUv, 0.55);
    const vec3 current =
        texture(sampler2D(currentPicture, pictureLinear), chosenPictureSpot(covering(uv, currentPicture, aspect))).rgb;
    const vec3 incoming = texture(sampler2D(incomingPicture, pictureLinear),
                                  chosenPictureSpot(covering(uv, incomingPicture, aspect))).rgb;
    tint = mix(current, incoming, clamp(word(471), 0.0, 1.0));
  } else {
    const vec2 h = hash2(floor(nearest) + 7.0);
    const float music = word(9) * 3.0 + word(10) * 2.0;
    tint = 0.35 + 0.35 * cos(6.2832 * (h.x * 0.35 + 0.1 * drift.x + music + vec3(0.0, 0.3, 0.62)));
  }
  const vec3 lit = tint * (0.25 + 0.95 * diffuse) * crease + vec3(1.0, 0.95, 0.85) * glint * 0.35 * crease;
  colour = vec4(lit + tint * 0.2 * (1.0 - clamp(d1 * 2.0, 0.0, 1.0)), 1.0);
}
