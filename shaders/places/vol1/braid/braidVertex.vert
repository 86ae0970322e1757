#version 460
// One corner of a strand's tube: corner v stands for tube sample v / 16 and side v mod 16 of the ring of sixteen
// round it, in the plane of the sample's normal and binormal at the sample's radius.
layout(std430, set = 0, binding = 0) readonly buffer BraidBlock { float words[552]; } braid;
// Thirteen floats a sample: position, normal, binormal, tapered colour, radius.
layout(std430, set = 0, binding = 1) readonly buffer Strands { float records[]; } strands;
layout(location = 0) out vec3 strandColour;
layout(location = 1) out vec3 surfaceNormal;
layout(location = 2) out vec3 towardEye;

const float kTau = 6.28318530718;

vec3 triple(int at) { return vec3(strands.records[at], strands.records[at + 1], strands.records[at + 2]); }

void main() {
  const int at = (gl_VertexIndex / 16) * 13;
  const float angle = float(gl_VertexIndex % 16) * (kTau / 16.0);
  const vec3 around = cos(angle) * triple(at + 3) + sin(angle) * triple(at + 6);
  const vec3 position = triple(at) + strands.records[at + 12] * around;
  mat4 viewProjection;
  for (int column = 0; column < 4; ++column) {
    viewProjection[column] = vec4(braid.words[48 + 4 * column], braid.words[49 + 4 * column],
                                  braid.words[50 + 4 * column], braid.words[51 + 4 * column]);
  }
  gl_Position = viewProjection * vec4(position, 1.0);
  strandColour = triple(at + 9);
  surfaceNormal = around;
  towardEye = vec3(braid.words[64], braid.words[65], braid.words[66]) - position;
}
