#version 460
// The water sheet: six vertices a quad between two neighbouring ranks and two neighbouring columns, youngest rank
// first. Each drop is where its path puts it at its age; out on the floor the water swells with its column's
// level, and a ring of surge runs out from the bend at each of the last beats.
#extension GL_GOOGLE_include_directive : require
#include "cascade.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Drops { CascadeDrop drops[]; };
layout(std430, set = 0, binding = 1) readonly buffer Block { CascadeBlock block; };
layout(location = 0) out vec3 worldPosition;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec3 flow;  // the column's level, the age as a share of the life, how far across

float surgeAt(float z) {
  float lift = 0.0;
  for (int i = 0; i < 8; ++i) {
    const float since = block.time - block.beatTimes[i];
    if (block.beatTimes[i] <= 0.0 || since < 0.0 || since > 4.0) continue;
    const float front = block.bendEndZ + block.runSpeed * since;
    lift += exp(-abs(z - front) * 1.5) * exp(-since * 0.9);
  }
  return block.surge * lift;
}

void main() {
  const uint quad = uint(gl_VertexIndex) / 6u;
  const uvec2 offsets[6] = uvec2[6](uvec2(0, 0), uvec2(0, 1), uvec2(1, 0), uvec2(1, 0), uvec2(0, 1), uvec2(1, 1));
  const uvec2 offset = offsets[uint(gl_VertexIndex) % 6u];
  const uint across = max(block.columns, 2u) - 1u;
  const uint row = quad / across + offset.x;
  const uint column = quad % across + offset.y;
  const uint rank = (block.newestRank + block.ranks - row % block.ranks) % block.ranks;
  const CascadeDrop drop = drops[rank * block.columns + column];
  const float age = block.time - drop.birthLevelAcross.x;
  const FallsPoint p = fallsPath(drop.lipAndSpeed.xyz, drop.lipAndSpeed.w, age, block.gravity, block.turn,
                                 block.keep, block.jet);
  vec3 position = p.position;
  const float level = drop.birthLevelAcross.y;
  const float onFloor = smoothstep(block.bendEndZ - 0.5, block.bendEndZ + 1.0, position.z) * step(position.y, 1.0);
  position.y += onFloor * (block.bandLift * 0.25 * level + surgeAt(position.z));
  // The falling sheet frays sideways a little as it drops.
  position.x += (cascadeNoise(vec2(float(column) * 0.7, age * 3.0)) - 0.5) * 0.08 * min(age, 1.5);
  const float s = max(length(p.velocity), 1e-5);
  worldPosition = position;
  worldNormal = vec3(0.0, p.velocity.y / s, -p.velocity.x / s);
  flow = vec3(level, clamp(age / max(block.life, 1e-3), 0.0, 1.0), drop.birthLevelAcross.z);
  gl_Position = block.viewProjection * vec4(position, 1.0);
}
