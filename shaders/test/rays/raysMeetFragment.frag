#version 460
#extension GL_EXT_ray_query : require
// One ray along +z through the pixel's centre: 1 where it meets the structure bound at fragment buffer 0.
layout(set = 0, binding = 16) uniform accelerationStructureEXT raysStructure;
layout(location = 0) out vec4 colour;
void main() {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, raysStructure, gl_RayFlagsOpaqueEXT, 0xFF, vec3(gl_FragCoord.xy, -1.0), 0.0,
                        vec3(0.0, 0.0, 1.0), 10.0);
  while (rayQueryProceedEXT(query)) {
  }
  const bool met = rayQueryGetIntersectionTypeEXT(query, true) != gl_RayQueryCommittedIntersectionNoneEXT;
  colour = vec4(met ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
