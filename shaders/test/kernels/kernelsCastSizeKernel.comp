#version 450
// A cast's size record for the painting tests: a grid of 64 by 40 at 1920 by 1200, one entry a cell, valid.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;
layout(set = 0, binding = 0) writeonly buffer Record { uint record[4]; };
void main() { record[0] = 64u; record[1] = 40u; record[2] = 2560u; record[3] = 1u; }
