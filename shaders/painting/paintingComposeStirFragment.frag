#version 460
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// A painting's frame with a moving thing shown at its live phase: inside the thing's box each lamp group's light
// is its two gatherings nearest the phase, blended; outside it, the group's settled picture. A gathering holds the
// box alone, so it is read at the pixel's place within the box. The gatherings are traced a few pixels wider
// than the box, so the change from one to the other is feathered over that margin and the seam does not show as
// the thing moves.
layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms {
  vec4 head;        // exposure, 1, named groups (0 when the framing names none), group count
  vec4 weights[4];  // the sixteen lamp groups' weights
  vec4 box;         // the thing's box in pixels of the traced picture: x0, y0, x1, y1; zeros without one
  vec4 blend;       // the blend from level A to level B, 3, whether it has a box, the painted thing's turn
  vec4 painted[2];
  vec4 farLight;
} block;
layout(set = 0, binding = 96) uniform texture2D groupPictures[16];
layout(set = 0, binding = 112) uniform texture2D levelA[16];
layout(set = 0, binding = 128) uniform texture2D levelB[16];
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float feather = 4.0;
// How far about a pixel its gathering's change is evened, in pixels each way.
const int kReach = 1;

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// 1 well inside the box, falling to 0 at its edge.
float insideBox() {
  if (block.box.z <= block.box.x || block.box.w <= block.box.y) return 0.0;
  const vec2 p = gl_FragCoord.xy;
  const vec2 fromEdge = min(p - block.box.xy, block.box.zw - p);
  return smoothstep(0.0, feather, min(fromEdge.x, fromEdge.y));
}

// Group g's light at a pixel of the box: its settled picture, with the gatherings' change from it. A gathering holds
// few rays a pixel and is not smoothed as the groups' pictures are, so shown as it is its grain would speckle the box;
// its change is evened over the pixels about that the settled picture shows alike, and shown only where it stands
// out of that grain: where the thing's move changes what is seen. A few rays a pixel spread at least as widely as
// the light they bring, so the grain is never taken for less than that, even where a few pixels happen to agree.
vec3 gatheredLight(int g, vec3 settled, vec2 inBox, float between) {
  const vec2 pictureStep = 1.0 / vec2(textureSize(sampler2D(groupPictures[g], linearSampler), 0));
  const vec2 boxStep = 1.0 / max(block.box.zw - block.box.xy, vec2(1.0));
  const float middle = luminance(settled), alike = 0.1 * middle + 0.005;
  vec3 change = vec3(0.0);
  float weights = 0.0, squaredWeights = 0.0, changeSquares = 0.0;
  for (int y = -kReach; y <= kReach; ++y) {
    for (int x = -kReach; x <= kReach; ++x) {
      const vec2 offset = vec2(x, y);
      const vec2 there = pictureCoordinate + offset * pictureStep;
      const vec3 still = texture(sampler2D(groupPictures[g], linearSampler), there).rgb;
      const vec2 at = inBox + offset * boxStep;
      const vec3 a = texture(sampler2D(levelA[g], linearSampler), at).rgb;
      const vec3 b = texture(sampler2D(levelB[g], linearSampler), at).rgb;
      const vec3 d = mix(a, b, between) - still;
      const float w = exp(-abs(luminance(still) - middle) / alike);
      change += w * d, changeSquares += w * dot(d, d);
      weights += w, squaredWeights += w * w;
    }
  }
  change /= weights;
  const float share = squaredWeights / (weights * weights);
  const float spread = max(changeSquares / weights - dot(change, change), dot(settled, settled)) * share;
  const float standsOut = length(change) / sqrt(spread + 1e-8);
  return max(settled + change * smoothstep(2.0, 4.0, standsOut), vec3(0.0));
}

void main() {
  const int groups = clamp(int(block.head.w), 1, 16), named = clamp(int(block.head.z), 0, groups);
  const float inside = insideBox(), between = clamp(block.blend.x, 0.0, 1.0);
  const vec2 inBox = inside > 0.0 ? (gl_FragCoord.xy - block.box.xy) / (block.box.zw - block.box.xy) : vec2(0.0);
  vec3 hours = vec3(0.0), light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = block.weights[g / 4][g % 4];
    if (weight == 0.0) continue;
    vec3 picture = texture(sampler2D(groupPictures[g], linearSampler), pictureCoordinate).rgb;
    if (inside > 0.0) picture = mix(picture, gatheredLight(g, picture, inBox, between), inside);
    if (g < named) {
      hours += weight * picture;
    } else {
      light += weight * picture;
    }
  }
  // As in the plain frame: the named groups share the far light between their hours, the free lamps add theirs,
  // and a soft shoulder keeps a bright glow's colour.
  light = (light + hours / float(max(named, 1))) * block.head.x;
  colour = vec4(filmShoulder(light), 1.0);
}
