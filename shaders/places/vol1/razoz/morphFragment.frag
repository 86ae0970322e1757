#version 460
#extension GL_GOOGLE_include_directive : require
// The sheet's face: the current picture and the one coming in (slots 0 and 1), cross-faded by word 471 and
// fitted to cover the picture at their own aspect, lit as if the pull raised the sheet into soft folds. With
// no picture chosen the sheet is a glowing lattice over a deep ground, so its pulling still shows.
#include "chosenPictureSpot.glsl"
layout(std430, set = 0, binding = 16) readonly buffer MorphBlock { float words[552]; } morph;
layout(set = 0, binding = 96) uniform texture2D currentPicture;
layout(set = 0, binding = 97) uniform texture2D incomingPicture;
layout(set = 0, binding = 160) uniform sampler pictureLinear;
layout(location = 0) in vec2 sheetCoordinate;
layout(location = 1) in vec3 pullAndHold;
layout(location = 0) out vec4 colour;

vec2 covering(vec2 uv, texture2D picture, float aspect) {
  const vec2 size = vec2(textureSize(sampler2D(picture, pictureLinear), 0));
  const float pictureAspect = size.x / max(size.y, 1.0);
  const vec2 scale = aspect > pictureAspect ? vec2(1.0, pictureAspect / aspect) : vec2(aspect / pictureAspect, 1.0);
  return (uv - 0.5) * scale + 0.5;
}

vec3 lattice(vec2 uv, float aspect) {
  const vec2 p = uv * vec2(aspect, 1.0) * 14.0;
  const vec2 line = abs(fract(p) - 0.5);
  const float edge = smoothstep(0.06, 0.0, min(line.x, line.y) - 0.02);
  const vec3 ground = mix(vec3(0.02, 0.03, 0.08), vec3(0.09, 0.03, 0.12), uv.y);
  const vec3 ink = 0.5 + 0.5 * cos(6.28318 * (uv.x * 0.7 + uv.y * 0.3 + vec3(0.0, 0.33, 0.67)));
  return ground + ink * edge * 0.9;
}

void main() {
  const float aspect = max(morph.words[6], 0.001);
  vec3 face;
  if (morph.words[470] > 0.5) {
    const vec3 current = texture(sampler2D(currentPicture, pictureLinear),
                                 chosenPictureSpot(covering(sheetCoordinate, currentPicture, aspect))).rgb;
    const vec3 incoming = texture(sampler2D(incomingPicture, pictureLinear),
                                  chosenPictureSpot(covering(sheetCoordinate, incomingPicture, aspect))).rgb;
    face = mix(current, incoming, clamp(morph.words[471], 0.0, 1.0));
  } else {
    face = lattice(sheetCoordinate, aspect);
  }
  // Light from the upper left on the folds the pull raises; the pull's own direction stands in for the slope.
  const vec2 pull = pullAndHold.xy;
  const float lift = clamp(dot(pull, vec2(-0.7, 0.7)) * 6.0, -0.6, 0.6);
  const float strain = clamp(length(pull) * 5.0, 0.0, 1.0);
  colour = vec4(face * (1.0 + lift) + vec3(0.9, 0.8, 1.0) * strain * strain * 0.25, 1.0);
}
