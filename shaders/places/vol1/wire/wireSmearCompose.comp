#version 460
// The history and both smears summed and halved; the last rows fade so the range ends softly at the horizon.
#extension GL_GOOGLE_include_directive : require
#define WIRE_TABLE_BINDING 3
#include "wireSmearTable.glsl"
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) readonly buffer History { float cells[]; } history;
layout(std430, set = 0, binding = 1) readonly buffer Smears { float cells[]; } smears;
layout(std430, set = 0, binding = 2) writeonly buffer Smeared { float cells[]; } smeared;

void main() {
  const int column = int(gl_GlobalInvocationID.x), row = int(gl_GlobalInvocationID.y);
  if (column >= kColumns || row >= kRows) return;
  const uint cell = uint(row * kColumns + column);
  float value = (smearTable.historyWeight * history.cells[cell] + smears.cells[cell] +
                 smears.cells[smearTable.planeCells + cell]) * smearTable.halving;
  const int fading = int(smearTable.fadingRows);
  if (row >= kRows - fading) {
    const float t = float(kRows - 1 - row) / float(fading);
    value *= t * t * t * (t * (6.0 * t - 15.0) + 10.0);
  }
  smeared.cells[cell] = value;
}
