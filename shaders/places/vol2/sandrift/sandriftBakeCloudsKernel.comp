#version 460
// The clouds' cover as a picture that tiles: a few octaves of noise on lattices that repeat with the picture,
// thresholded into drifting banks with open sky between. The coarsest lattice has a cell for every five units
// of the box's side.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer FrameBlock { vec4 unused[6]; vec4 box; } frameBlock;
layout(std430, set = 0, binding = 1) readonly buffer Band { uint firstRow; };
layout(set = 0, binding = 32, r8) uniform writeonly image2D clouds;

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  const ivec2 size = imageSize(clouds);
  const ivec2 at = ivec2(id.x, firstRow + id.y);
  if (any(greaterThanEqual(id, grid.xyz)) || at.x >= size.x || at.y >= size.y) return;
  const vec2 uv = (vec2(at) + 0.5) / vec2(size);
  float cover = 0.0, weight = 0.5;
  int period = max(1, int(frameBlock.box.z / 5.0));
  for (int octave = 0; octave < 5; ++octave) {
    cover += weight * noiseWithSlope(uv * float(period), 0x434C4F55u + uint(octave), period).x;
    weight *= 0.5;
    period *= 2;
  }
  imageStore(clouds, at, vec4(smoothstep(0.42, 0.78, cover / 0.97)));
}
