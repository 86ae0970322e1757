#version 450
// The plunge's cast: a grid of 96 by 60 at 1920 by 1200, one height a cell.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 96u; record[1] = 60u; record[2] = 5760u; record[3] = 1u; }
