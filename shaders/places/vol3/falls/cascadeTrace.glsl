// What a traced ray meets in the Falls' scene: the cliff, the water sheet, the wagon or the floor (instances 0 to 3
// in that order), or the sky; each met surface is shaded plainly, as a reflection needs no more.

vec3 cascadeMet(rayQueryEXT query, vec3 origin, vec3 direction, CascadeBlock block) {
  if (rayQueryGetIntersectionTypeEXT(query, true) == gl_RayQueryCommittedIntersectionNoneEXT) {
    return cascadeSky(direction, block);
  }
  const int instance = rayQueryGetIntersectionInstanceIdEXT(query, true);
  const vec3 at = origin + direction * rayQueryGetIntersectionTEXT(query, true);
  if (instance == 1) return vec3(0.55, 0.62, 0.68) * (0.35 + 0.2 * cascadeNoise(at.xy * 3.0));
  if (instance == 2) return vec3(0.45, 0.09, 0.06);
  return vec3(0.16, 0.11, 0.08) * (0.7 + 0.6 * cascadeFbm(at.xy * 0.5));
}

vec3 cascadeTraceFrom(accelerationStructureEXT scene, vec3 origin, vec3 direction, CascadeBlock block) {
  rayQueryEXT query;
  rayQueryInitializeEXT(query, scene, gl_RayFlagsOpaqueEXT, 0xFF, origin, 0.02, direction, 200.0);
  while (rayQueryProceedEXT(query)) {
  }
  return cascadeMet(query, origin, direction, block);
}
