#version 460
// Bends the ray scene's water sheet to this frame's drops: point (row i, column j) is the drop of the i-th
// youngest rank.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#include "cascade.glsl"
struct RayPoint {
  float position[3];
  float normal[3];
  float u, v;
};
layout(std430, set = 0, binding = 0) writeonly buffer Points { RayPoint points[]; };
layout(std430, set = 0, binding = 1) writeonly buffer Last { RayPoint last[]; };
layout(std430, set = 0, binding = 2) readonly buffer Drops { CascadeDrop drops[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { CascadeBlock block; };

void main() {
  const uint n = gl_GlobalInvocationID.x;
  if (n >= block.columns * block.ranks) return;
  const uint row = n / block.columns;
  const uint column = n % block.columns;
  const uint rank = (block.newestRank + block.ranks - row) % block.ranks;
  const CascadeDrop drop = drops[rank * block.columns + column];
  // A rank not yet born keeps the shape the sheet was built in, drawn together to the middle of the lip so its
  // triangles have no area: the scene's boxes are refitted each frame, and a point thrown far away would stretch
  // them over the whole scene and make every ray test every triangle.
  const bool born = row < block.aliveRanks;
  const vec3 lip = born ? drop.lipAndSpeed.xyz : vec3(0.0, block.lipY, block.lipZ);
  const float speed = born ? drop.lipAndSpeed.w : block.speed;
  const float age = born ? block.time - drop.birthLevelAcross.x : block.life * float(row) / float(block.ranks);
  const FallsPoint p = fallsPath(lip, speed, age, block.gravity, block.turn, block.keep, block.jet);
  const float s = max(length(p.velocity), 1e-5);
  const vec3 position = p.position;
  const vec3 normal = vec3(0.0, p.velocity.y / s, -p.velocity.x / s);
  const RayPoint point = RayPoint(float[3](position.x, position.y, position.z),
                                  float[3](normal.x, normal.y, normal.z), 0.0, 0.0);
  points[n] = point;
  last[n] = point;
}
