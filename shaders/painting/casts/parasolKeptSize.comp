#version 450
// The parasol's kept cast: a grid of 120 by 75 at 1920 by 1200, one cloud density a cell.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 120u; record[1] = 75u; record[2] = 9000u; record[3] = 1u; }
