#version 460
// Reads each patch's six half-float tessellation levels (outer 0 to 3, inner 0 and 1; 12 bytes a patch, low
// half of each word first) and lowers each to the pipeline's ceiling.
layout(vertices = 1) out;
// Specialisation constant 65536, past what GLSL may name: the build renumbers this placeholder id.
layout(constant_id = 2042) const float lumCeiling = 64.0;
layout(std430, set = 0, binding = 212) readonly buffer TessellationFactors { uint words[]; } factors;

layout(location = 0) in uint patchIn[];
layout(location = 0) out uint patchOut[];

float halfToFloat(uint bits) {
  uint sign = (bits >> 15) & 1u;
  uint exponent = (bits >> 10) & 0x1Fu;
  uint mantissa = bits & 0x3FFu;
  if (exponent == 31u) return uintBitsToFloat((sign << 31) | 0x7F800000u | (mantissa << 13));
  float magnitude = exponent == 0u ? float(mantissa) * exp2(-24.0)
                                   : uintBitsToFloat(((exponent + 112u) << 23) | (mantissa << 13));
  return sign != 0u ? -magnitude : magnitude;
}

float level(uint word, uint upper) {
  float value = halfToFloat(upper == 0u ? (word & 0xFFFFu) : (word >> 16));
  return value > lumCeiling ? lumCeiling : value;
}

void main() {
  patchOut[gl_InvocationID] = patchIn[gl_InvocationID];
  barrier();
  if (gl_InvocationID == 0) {
    uint first = patchIn[0] * 3u;
    uint outer01 = factors.words[first];
    uint outer23 = factors.words[first + 1u];
    uint inner01 = factors.words[first + 2u];
    gl_TessLevelOuter[0] = level(outer01, 0u);
    gl_TessLevelOuter[1] = level(outer01, 1u);
    gl_TessLevelOuter[2] = level(outer23, 0u);
    gl_TessLevelOuter[3] = level(outer23, 1u);
    gl_TessLevelInner[0] = level(inner01, 0u);
    gl_TessLevelInner[1] = level(inner01, 1u);
  }
}
