#version 460
#extension GL_EXT_ray_query : require
// One ray along +z through the centre of each pixel of the grid: 1 where it meets the structure, else 0.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 0) uniform accelerationStructureEXT rayCheckStructure;
layout(set = 0, binding = 1) buffer Met { uint met[]; };

void main() {
  const uvec2 pixel = gl_GlobalInvocationID.xy;
  if (pixel.x >= grid.x || pixel.y >= grid.y) return;
  rayQueryEXT query;
  rayQueryInitializeEXT(query, rayCheckStructure, gl_RayFlagsOpaqueEXT, 0xFF, vec3(vec2(pixel) + 0.5, -1.0), 0.0,
                        vec3(0.0, 0.0, 1.0), 10.0);
  while (rayQueryProceedEXT(query)) {
  }
  const bool hit = rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT;
  met[pixel.y * grid.x + pixel.x] = hit ? 1u : 0u;
}
