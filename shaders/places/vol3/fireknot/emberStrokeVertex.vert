#version 460
// The knot's bright core: instance k is the k mod 6 sixth of the ribbon between stroke k / 6 and the one before
// it, as wide as the stroke's flare, thinning and cooling with the stroke's age. The flame picture is a quarter
// of the screen's size each way, so the ribbon is never drawn thinner than a few of its pixels: a thread of one
// pixel there would show as a staircase once the picture is stretched onto the screen.
#extension GL_GOOGLE_include_directive : require
layout(std430, set = 0, binding = 0) readonly buffer EmberBlock { float words[964]; } ember;
#include "emberKnot.glsl"
float strokeWord(int stroke, int word) { return ember.words[kHeaderWords + stroke * kStrokeWords + word]; }
layout(location = 0) out vec2 across;  // -1 to 1 across the ribbon, 0 to 1 along the piece
layout(location = 1) out float heat;

void main() {
  const int stroke = min(gl_InstanceIndex / 6, 118);
  const int piece = gl_InstanceIndex % 6;
  const vec2 corners[6] = vec2[6](vec2(-1, 0), vec2(1, 0), vec2(1, 1), vec2(-1, 0), vec2(1, 1), vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  // A place not yet recorded holds zeros: its flare is 0 where a recorded stroke's is never below 0.3.
  if (strokeWord(stroke, 1) < 0.05 || strokeWord(stroke + 1, 1) < 0.05) {
    gl_Position = vec4(2.0, 2.0, 0.0, 1.0);
    across = vec2(0.0);
    heat = 0.0;
    return;
  }
  const vec2 from = strokePoint(stroke + 1), to = strokePoint(stroke);
  const float t = (float(piece) + corner.y) / 6.0;
  const vec2 here = mix(from, to, t);
  const vec2 along = to - from;
  const vec2 side = length(along) > 1e-5 ? normalize(vec2(-along.y, along.x)) : vec2(1.0, 0.0);
  const float age = (float(stroke) + 1.0 - t) / 120.0;
  const float width = (0.02 + 0.022 * strokeWord(stroke, 1)) * (1.0 - 0.6 * age);
  const vec2 point = here + side * corner.x * width * 2.5;
  const float aspect = max(ember.words[0], 1e-3);
  gl_Position = vec4(point.x / aspect, point.y, 0.0, 1.0);
  across = vec2(corner.x * 2.5, t);
  heat = (1.0 - age) * (0.7 + 0.5 * strokeWord(stroke, 1));
}
