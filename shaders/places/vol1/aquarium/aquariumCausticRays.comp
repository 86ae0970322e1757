#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_ray_query : require
// The caustic rays: sunlight comes down through the moving surface at each point of a 577 x 201 grid over the
// tank, is bent by the water and lands on what lies below it (the sand, the chest, the moray) and on the plane
// the fish swim in. Each ray writes where it landed in both maps' coordinates and how much light it carries:
// the grid cell's area over the area its neighbours' rays land on, so light gathers where the surface focuses it.
//   record (16 floats): sand map u, v, strength, 0, fish plane u, v, strength, 0, then unused.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) writeonly buffer Rays { float rays[]; };
layout(std430, set = 0, binding = 1) readonly buffer Waves { float words[196]; } waves;
layout(std430, set = 0, binding = 2) readonly buffer Caustic { vec4 caustic[4]; };
layout(set = 0, binding = 3) uniform accelerationStructureEXT tank;
#include "aquariumWater.glsl"

const float kFishPlane = 0.24;
const float kSandPlane = 0.07;

// Where light entering the surface at p goes: the entry point and the bent direction.
void entering(vec2 p, out vec3 origin, out vec3 direction) {
  const vec3 w = waterAt(p);
  origin = vec3(p.x, kSurfaceLevel + w.x, p.y);
  const vec3 n = normalize(vec3(-w.y, 1.0, -w.z));
  direction = refract(-caustic[0].xyz, n, 1.0 / 1.333);
  if (dot(direction, direction) == 0.0) direction = -caustic[0].xyz;
}

vec3 onPlane(vec3 origin, vec3 direction, float level) {
  return origin + direction * ((level - origin.y) / min(direction.y, -0.05));
}

vec2 mapOf(vec3 at) { return vec2((at.x + 1.0) * 0.5, at.z / -0.62); }

float gathered(vec3 a, vec3 b, vec3 c, float cell) {
  const float area = length(cross(b - a, c - a));
  return clamp(cell / max(area, 0.02 * cell), 0.0, 40.0);
}

void main() {
  const uvec2 id = gl_GlobalInvocationID.xy;
  if (any(greaterThanEqual(id, grid.xy)) || id.x > 576u || id.y > 200u) return;
  const vec2 step = vec2(2.0 / 576.0, -0.62 / 200.0);
  const vec2 p = vec2(-1.0, 0.0) + vec2(id) * step;
  vec3 o0, d0, o1, d1, o2, d2;
  entering(p, o0, d0);
  entering(p + vec2(step.x, 0.0), o1, d1);
  entering(p + vec2(0.0, step.y), o2, d2);
  const float cell = abs(step.x * step.y);
  rayQueryEXT query;
  rayQueryInitializeEXT(query, tank, gl_RayFlagsOpaqueEXT, 0x01u, o0, 0.001, d0, 4.0);
  while (rayQueryProceedEXT(query)) {
  }
  vec3 landed = onPlane(o0, d0, kSandPlane);
  if (rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT) {
    landed = o0 + d0 * rayQueryGetIntersectionTEXT(query, true);
  }
  const float sandLight = gathered(onPlane(o0, d0, kSandPlane), onPlane(o1, d1, kSandPlane),
                                   onPlane(o2, d2, kSandPlane), cell);
  const vec3 fish = onPlane(o0, d0, kFishPlane);
  const float fishLight = gathered(fish, onPlane(o1, d1, kFishPlane), onPlane(o2, d2, kFishPlane), cell);
  const uint at = (id.y * 577u + id.x) * 16u;
  const vec2 sandMap = mapOf(landed), fishMap = mapOf(fish);
  rays[at] = sandMap.x;
  rays[at + 1u] = sandMap.y;
  rays[at + 2u] = sandLight;
  rays[at + 3u] = 0.0;
  rays[at + 4u] = fishMap.x;
  rays[at + 5u] = fishMap.y;
  rays[at + 6u] = fishLight;
  rays[at + 7u] = 0.0;
}
