#version 460
// The weighted mean of the neighbours along the column that the grid holds.
#extension GL_GOOGLE_include_directive : require
#include "wireSmearStep.glsl"

void main() {
  int column, row, kernel;
  if (!smearCell(column, row, kernel)) return;
  float sum = inputAt(kernel, row, column), used = 1.0;
  for (int k = 1; k <= smearTable.alongRadius[kernel]; ++k) {
    const float weight = smearTable.alongWeights[12 * kernel + k];
    if (row - k >= 0) {
      sum += weight * inputAt(kernel, row - k, column);
      used += weight;
    }
    if (row + k < kRows) {
      sum += weight * inputAt(kernel, row + k, column);
      used += weight;
    }
  }
  writeCell(kernel, row, column, sum / used);
}
