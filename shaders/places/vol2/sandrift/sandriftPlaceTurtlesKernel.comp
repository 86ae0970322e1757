#version 460
// One thread a lane: sets the turtle on the sand at the end of its track, facing along its wander, with the
// stroke and visibility of its pose. Lanes that have not started are written invisible.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
#include "sandriftTurtle.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
layout(std430, set = 0, binding = 1) readonly buffer Count { uint count; };
layout(std430, set = 0, binding = 2) readonly buffer Poses { vec4 poses[]; };
layout(std430, set = 0, binding = 3) writeonly buffer Placed { PlacedTurtle placed[]; };
layout(std430, set = 0, binding = 4) readonly buffer FirstLane { int firstLane; };
layout(std430, set = 0, binding = 5) readonly buffer FrameBlock { vec4 unused[8]; float presence; } frameBlock;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= grid.x || i >= count || i >= 64u) return;
  const vec4 pose = poses[i];
  const int lane = firstLane + int(i);
  const float z = pose.y;
  const float x = pose.x + laneWobble(lane, z);
  const float turn = (laneWobble(lane, z + 0.05) - laneWobble(lane, z - 0.05)) / 0.1;
  const vec2 heading = normalize(vec2(turn, 1.0));
  const float size = 0.9 + 0.2 * sandFraction(uint(lane) ^ 0x53495A45u);
  const float halfLength = 0.45 * scene.shellSize * size, halfWidth = 0.36 * scene.shellSize * size;
  const float ground = beachHeight(vec2(x, z), 0.05, scene).x;
  const vec3 centre = vec3(x, ground + 0.35 * halfWidth, z);
  placed[i].body = vec4(centre, 1.7 * halfLength);
  placed[i].pose = vec4(heading, pose.z, min(pose.w, frameBlock.presence));
  placed[i].look = vec4(halfLength, halfWidth, sandFraction(uint(lane) ^ 0x53484144u), 0.0);
}
