#version 460
#extension GL_EXT_ray_query : require
// Traces a scene bound at fragment buffers 0 to 2 along +z through the pixel's centre and writes what the ray
// met: 1, the instance's custom index, its record's mesh index and first user value; all -1 for a miss.
layout(set = 0, binding = 16) uniform accelerationStructureEXT raysScene;
struct RaysInstanceRecord {
  uvec4 head;
  vec4 world[3];
  vec4 last[3];
  vec4 normals[3];
};
layout(std430, set = 0, binding = 17) readonly buffer RaysInstances { RaysInstanceRecord records[]; } raysInstances;
layout(location = 0) out vec4 colour;
void main() {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, raysScene, gl_RayFlagsOpaqueEXT, 0xFF, vec3(gl_FragCoord.xy, -1.0), 0.0,
                        vec3(0.0, 0.0, 1.0), 10.0);
  while (rayQueryProceedEXT(query)) {
  }
  if (rayQueryGetIntersectionTypeEXT(query, true) == gl_RayQueryCommittedIntersectionNoneEXT) {
    colour = vec4(-1.0);
    return;
  }
  const int index = rayQueryGetIntersectionInstanceCustomIndexEXT(query, true);
  const uvec4 head = raysInstances.records[index].head;
  colour = vec4(1.0, float(index), float(head.x), float(head.y));
}
