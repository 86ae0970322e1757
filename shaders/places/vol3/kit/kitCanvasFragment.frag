#version 460
// The canvas carried from frame to frame: the smeared previous canvas, risen a touch like smoke off the drums,
// faded by the frame's factor cubed and held under a soft ceiling, with this frame's sparks over it. A strike
// throws thousands of sparks from a small patch of drumhead; carried at the factor itself and without a ceiling,
// that patch gathered a hundred times a full pixel's light, which took seconds to fade below white, so strikes a
// second apart stood as a torch. Cubed (a third of a second) and held near one, a strike's haze is gone within a
// second of quiet and a drum struck on every beat flickers with its beats. Nothing is carried before a picture
// has been shown.
layout(std430, set = 0, binding = 16) readonly buffer SmearBlock { float words[12]; } smear;
layout(set = 0, binding = 96) uniform texture2D sourceCanvas;
layout(set = 0, binding = 97) uniform texture2D sparks;
layout(set = 0, binding = 160) uniform sampler canvasLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float fade = pow(smear.words[0], 3.0);
  const float rise = smear.words[1];
  const float shown = smear.words[2];
  const vec3 previous = max(texture(sampler2D(sourceCanvas, canvasLinear), pictureCoordinate + vec2(0.0, rise)).rgb,
                            vec3(0.0));
  const vec3 thrown = texture(sampler2D(sparks, canvasLinear), pictureCoordinate).rgb;
  const float ceiling = 1.0 + max(previous.r, max(previous.g, previous.b));
  colour = vec4(shown * fade * previous / ceiling + thrown, 1.0);
}
