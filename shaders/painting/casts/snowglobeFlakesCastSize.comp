#version 450
// The snow globe's cast: a table of 32 by 16 flakes at 1920 by 1200, one packed place a flake.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 32u; record[1] = 16u; record[2] = 512u; record[3] = 1u; }
