// What the four steps share: one thread a cell and kernel (x the column, y the row, z the kernel: 0 narrow,
// 1 wide); buffer 0 the step's input, whose kernels' planes lie `inputPlane` floats apart (0 when both read the
// one history), buffer 1 the step's output, one plane a kernel.
#extension GL_GOOGLE_include_directive : require
#include "wireSmearTable.glsl"
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) readonly buffer StepInput { float cells[]; } stepInput;
layout(std430, set = 0, binding = 1) writeonly buffer StepOutput { float cells[]; } stepOutput;
layout(std430, set = 0, binding = 3) readonly buffer StepPlane { uint inputPlane; } stepPlane;

bool smearCell(out int column, out int row, out int kernel) {
  column = int(gl_GlobalInvocationID.x);
  row = int(gl_GlobalInvocationID.y);
  kernel = int(gl_GlobalInvocationID.z);
  return column < kColumns && row < kRows && kernel < 2;
}

float inputAt(int kernel, int row, int column) {
  return stepInput.cells[uint(kernel) * stepPlane.inputPlane + uint(row * kColumns + column)];
}

void writeCell(int kernel, int row, int column, float value) {
  stepOutput.cells[uint(kernel) * smearTable.planeCells + uint(row * kColumns + column)] = value;
}
