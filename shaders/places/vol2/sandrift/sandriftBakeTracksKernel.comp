#version 460
// The turtles' tracks over a region of a sheet: each texel takes the height the crawls left there and how much
// sand they stirred, with the slopes of that height, from every lane near it. Writing the whole answer (not
// adding to it) lets a region be stamped again as a track grows.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
#include "sandriftSheet.glsl"
layout(std430, set = 0, binding = 3) readonly buffer Turtles { SandTurtle turtles[]; };
layout(std430, set = 0, binding = 4) readonly buffer Lanes { uvec4 lanes; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D tracks;

vec2 tracksAt(vec2 p) {
  const int near = int(round(p.x / scene.spacing));
  vec2 sum = vec2(0.0);
  for (int lane = near - 1; lane <= near + 1; ++lane) {
    const int index = lane - int(lanes.x);
    if (index < 0 || index >= int(lanes.y)) continue;
    const vec2 one = oneTrack(p, lane, turtles[index], scene);
    sum = vec2(sum.x + one.x, max(sum.y, one.y));
  }
  return sum;
}

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz))) return;
  ivec2 worldTexel;
  if (!regionTexel(id, worldTexel)) return;
  const vec2 p = texelPoint(worldTexel);
  const vec2 here = tracksAt(p);
  const float e = max(sheet.cell, 0.004);
  const float alongX = (tracksAt(p + vec2(e, 0.0)).x - here.x) / e;
  const float alongZ = (tracksAt(p + vec2(0.0, e)).x - here.x) / e;
  imageStore(tracks, pictureTexel(worldTexel), vec4(here.x, alongX, alongZ, here.y));
}
