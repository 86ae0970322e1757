#version 460
#extension GL_EXT_ray_query : require
// Traces a scene along +z through the centre of each pixel of the grid: where a ray meets an instance it writes
// 1 + the first user value of that instance's record, else 0.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

struct RayCheckInstance {
  uvec4 head;
  vec4 world[3];
  vec4 last[3];
  vec4 normals[3];
};

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 0) uniform accelerationStructureEXT rayCheckScene;
layout(set = 0, binding = 1) readonly buffer Instances { RayCheckInstance instances[]; };
layout(set = 0, binding = 3) buffer Met { uint met[]; };

void main() {
  const uvec2 pixel = gl_GlobalInvocationID.xy;
  if (pixel.x >= grid.x || pixel.y >= grid.y) return;
  rayQueryEXT query;
  rayQueryInitializeEXT(query, rayCheckScene, gl_RayFlagsOpaqueEXT, 0xFF, vec3(vec2(pixel) + 0.5, -1.0), 0.0,
                        vec3(0.0, 0.0, 1.0), 10.0);
  while (rayQueryProceedEXT(query)) {
  }
  uint value = 0u;
  if (rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT) {
    value = 1u + instances[rayQueryGetIntersectionInstanceCustomIndexEXT(query, true)].head.y;
  }
  met[pixel.y * grid.x + pixel.x] = value;
}
