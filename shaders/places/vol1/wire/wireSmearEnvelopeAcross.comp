#version 460
// Each height grows to the largest of its weighted neighbours along its row.
#extension GL_GOOGLE_include_directive : require
#include "wireSmearStep.glsl"

void main() {
  int column, row, kernel;
  if (!smearCell(column, row, kernel)) return;
  float best = inputAt(kernel, row, column);
  for (int k = 1; k <= smearTable.acrossRadius[kernel]; ++k) {
    const float weight = smearTable.acrossWeights[12 * kernel + k];
    if (column - k >= 0) best = max(best, weight * inputAt(kernel, row, column - k));
    if (column + k < kColumns) best = max(best, weight * inputAt(kernel, row, column + k));
  }
  writeCell(kernel, row, column, best);
}
