#version 460
#extension GL_GOOGLE_include_directive : require
// The caustic rays: sunlight comes down through the moving surface at each point of a 577 x 201 grid over the
// tank and is bent by the water towards the sand's level and the plane the fish swim in. Each ray writes where
// it crosses each of the two in its map's coordinates; the splat's vertex shaders weigh each corner's light by
// how far its neighbours' rays spread or gather, so the surface's lenses show as bright lines.
// A dispatch over fewer threads casts every second (third, ...) ray of each row and column, the rays a coarser
// splat joins; the others keep what they held.
//   record (16 floats): sand map u, v, 0, 0, fish plane u, v, then unused.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) writeonly buffer Rays { float rays[]; };
layout(std430, set = 0, binding = 1) readonly buffer Waves { float words[196]; } waves;
layout(std430, set = 0, binding = 2) readonly buffer Caustic { vec4 caustic[4]; };
#include "aquariumWater.glsl"

const float kFishPlane = 0.24;
const float kSandPlane = 0.07;

vec2 crossing(vec3 origin, vec3 direction, float level) {
  const vec3 at = origin + direction * ((level - origin.y) / min(direction.y, -0.05));
  return vec2((at.x + 1.0) * 0.5, at.z / -0.62);
}

void main() {
  const uint stride = 576u / max(grid.x - 1u, 1u);
  const uvec2 id = gl_GlobalInvocationID.xy * stride;
  if (any(greaterThanEqual(gl_GlobalInvocationID.xy, grid.xy)) || id.x > 576u || id.y > 200u) return;
  const vec2 p = vec2(-1.0, 0.0) + vec2(id) * vec2(2.0 / 576.0, -0.62 / 200.0);
  const vec3 w = waterAt(p);
  const vec3 origin = vec3(p.x, kSurfaceLevel + w.x, p.y);
  vec3 direction = refract(-caustic[0].xyz, normalize(vec3(-w.y, 1.0, -w.z)), 1.0 / 1.333);
  if (dot(direction, direction) == 0.0) direction = -caustic[0].xyz;
  const vec2 sand = crossing(origin, direction, kSandPlane), fish = crossing(origin, direction, kFishPlane);
  const uint at = (id.y * 577u + id.x) * 16u;
  rays[at] = sand.x;
  rays[at + 1u] = sand.y;
  rays[at + 4u] = fish.x;
  rays[at + 5u] = fish.y;
}
