#version 450
// The snow globe's cast: a grid of 512 by 320 at 1920 by 1200, as large as any traced picture's grid is scaled
// down to at least 512 cells; its first 512 cells are the flakes, one packed place each.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(std430, set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 512u; record[1] = 320u; record[2] = 163840u; record[3] = 1u; }
