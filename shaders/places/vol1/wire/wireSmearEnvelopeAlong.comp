#version 460
// Each height grows to the largest of its weighted neighbours along its column.
#extension GL_GOOGLE_include_directive : require
#include "wireSmearStep.glsl"

void main() {
  int column, row, kernel;
  if (!smearCell(column, row, kernel)) return;
  float best = inputAt(kernel, row, column);
  for (int k = 1; k <= smearTable.alongRadius[kernel]; ++k) {
    const float weight = smearTable.alongWeights[12 * kernel + k];
    if (row - k >= 0) best = max(best, weight * inputAt(kernel, row - k, column));
    if (row + k < kRows) best = max(best, weight * inputAt(kernel, row + k, column));
  }
  writeCell(kernel, row, column, best);
}
