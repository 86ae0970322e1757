#version 460
// One thread a column: the rank being born leaves the lip now. Each column leaves a little faster and from a
// little higher as its part of the spectrum rises, so loud bands throw their water further.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "cascade.glsl"
layout(std430, set = 0, binding = 0) buffer Drops { CascadeDrop drops[]; };
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(std430, set = 0, binding = 2) readonly buffer Levels { float levels[]; };

void main() {
  const uint column = gl_GlobalInvocationID.x;
  if (column >= block.columns) return;
  const float across = block.columns > 1u ? float(column) / float(block.columns - 1u) : 0.5;
  const float level = clamp(levels[column], 0.0, 1.0);
  const float x = (2.0 * across - 1.0) * block.halfWidth;
  const float speed = block.speed * (1.0 + block.bandLift * level);
  const vec3 lip = vec3(x, block.lipY, block.lipZ);
  drops[block.newestRank * block.columns + column] =
      CascadeDrop(vec4(lip, speed), vec4(block.time, level, across, 0.0));
}
