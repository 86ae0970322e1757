// What every cast kernel is given: the frame's block (floats 6 and 7 the traced picture's width and height), the
// cast it writes and the first row's live block (its 64 values first). A cast's grid is its size kernel's grid at
// 1920 by 1200 scaled to the traced picture, in whole cells, as the painting sized the cast's buffer.
#ifndef CAST_GRID_GLSL
#define CAST_GRID_GLSL

layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) readonly buffer Frame { float frame[]; };
layout(std430, set = 0, binding = 1) writeonly buffer Cast { uint entries[]; };
layout(std430, set = 0, binding = 2) readonly buffer Live { float live[]; };

uvec2 castGrid(uvec2 reference) {
  const uvec2 traced = uvec2(max(vec2(frame[6], frame[7]), vec2(0.0)) + 0.5);
  return traced * reference / uvec2(1920u, 1200u);
}

// The value when it is a finite number, else 0, as the processor keeps its values.
float liveValue(uint i) {
  const float v = live[i];
  return isnan(v) || isinf(v) ? 0.0 : v;
}

#endif
