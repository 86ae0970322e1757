#version 460
// The Kit onto the screen: a dark stage that warms towards the floor, the five drums standing along the bottom
// edge as dim shapes lit from within in their own colours (kick, tom, snare, hi-hat, cymbal, as the processor
// colours their sparks), and the canvas of sparks over it all, brought into range with a soft shoulder that keeps
// each colour's hue.
#extension GL_GOOGLE_include_directive : require
#include "kit.glsl"
layout(std430, set = 0, binding = 16) readonly buffer FrameBlock { float words[552]; } frame;
layout(set = 0, binding = 96) uniform texture2D kitCanvas;
layout(set = 0, binding = 160) uniform sampler kitLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec3 kColours[5] = vec3[5](vec3(1.0, 0.26, 0.10), vec3(1.0, 0.66, 0.18), vec3(0.42, 1.0, 0.52),
                                 vec3(0.30, 0.82, 1.0), vec3(0.72, 0.46, 1.0));
const float kScales[5] = float[5](0.85, 0.95, 1.05, 1.2, 1.35);

// How much of a drum's shape a point covers: a shell that stands on the bottom edge under a drumhead ellipse; the
// hi-hat and cymbal are thin plates on stands that reach the floor on three legs.
float drumShape(vec2 p, float centre, int d) {
  const vec2 local = p - vec2(centre, kKitHeadHeight);
  if (d >= 3) {
    const vec2 plate = (local - vec2(0.0, 0.05 + 0.03 * float(d - 3))) / vec2(0.15 * kScales[d], 0.014);
    const float stand = step(abs(local.x), 0.006) * step(local.y, 0.05);
    const float legs = step(abs(abs(local.x) - 0.12 * (-0.2 - local.y) / 0.1), 0.006) * step(local.y, -0.2);
    return max(1.0 - smoothstep(0.8, 1.0, length(plate)), max(stand, legs) * 0.6);
  }
  const float width = 0.15 * kScales[d];
  const float head = 1.0 - smoothstep(0.85, 1.0, length(local / vec2(width, 0.035)));
  const float shell = step(abs(local.x), width) * step(local.y, 0.0);
  // Hoops round the shell's top and foot, a little brighter than the shell between them.
  const float hoops = step(abs(local.y + 0.02), 0.012) + step(abs(local.y + 0.26), 0.012);
  return max(head, shell * (0.6 + 0.25 * min(hoops, 1.0)));
}

void main() {
  const float aspect = max(frame.words[6], 1e-3);
  const float low = clamp(frame.words[9], 0.0, 1.0);
  const vec2 p = vec2((pictureCoordinate.x * 2.0 - 1.0) * aspect, 1.0 - 2.0 * pictureCoordinate.y);
  vec3 stage = mix(vec3(0.003, 0.003, 0.006), vec3(0.018, 0.009, 0.007), smoothstep(0.3, -1.0, p.y));
  const float left = -aspect + 0.02, right = aspect - 0.02;
  // The drums stand in the bottom strip alone, and only the nearest one can cover a point of it.
  if (p.y < kKitHeadHeight + 0.16) {
    const int d = clamp(int((p.x - left) / (right - left) * 5.0), 0, 4);
    const float centre = left + (float(d) + 0.5) / 5.0 * (right - left);
    stage = mix(stage, kColours[d] * (0.05 + 0.06 * low), drumShape(p, centre, d));
  }
  const vec3 sparks = max(texture(sampler2D(kitCanvas, kitLinear), pictureCoordinate).rgb, vec3(0.0));
  const vec3 light = (stage + sparks) * 1.2;
  // The shoulder follows the strongest channel, so a strike keeps its drum's own colour at its brightest.
  colour = vec4(light / (1.0 + max(light.r, max(light.g, light.b))), 1.0);
}
