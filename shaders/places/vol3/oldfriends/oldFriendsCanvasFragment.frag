#version 460
// The canvas carried from frame to frame: the smeared previous canvas, drifting up a hair and faded by the
// frame's factor squared (trails of half a second), under a soft ceiling, with this frame's particles over it.
// A crowded arm carried at the factor itself gathered sixty frames of light and washed the middle of the field
// white; squared and held under the ceiling it settles near one and a half times a full pixel's light, so the
// arms stand out of the darker field between them. Nothing is carried before a picture has been shown.
layout(std430, set = 0, binding = 16) readonly buffer SmearBlock { float words[8]; } smear;
layout(set = 0, binding = 96) uniform texture2D sourceCanvas;
layout(set = 0, binding = 97) uniform texture2D particlePicture;
layout(set = 0, binding = 160) uniform sampler canvasLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float fade = smear.words[0] * smear.words[0];
  const float drift = smear.words[1];
  const float shown = smear.words[2];
  const vec3 previous =
      max(texture(sampler2D(sourceCanvas, canvasLinear), pictureCoordinate + vec2(0.0, drift)).rgb, vec3(0.0));
  const vec3 fresh = texture(sampler2D(particlePicture, canvasLinear), pictureCoordinate).rgb;
  colour = vec4(shown * fade * previous / (1.0 + 0.5 * previous) + fresh, 1.0);
}
