#version 450
// Ze Zero's kept cast: a grid of 80 by 60 at 1920 by 1200, three wave heights a cell (low, middle, high).
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 80u; record[1] = 60u; record[2] = 14400u; record[3] = 1u; }
