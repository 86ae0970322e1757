// What the bark's vertex functions share: the draw block and the kind's bark rings, and a bark vertex of a
// planted tree swayed with its branch and carried into the world.
#ifndef ORCHARD_TREE_GLSL
#define ORCHARD_TREE_GLSL
#define ORCHARD_VIEW_BINDING 0
#include "orchardSway.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 4) readonly buffer Bark { OrchardBarkVertex bark[]; };

struct OrchardBarkPoint {
  vec3 world;
  vec3 normal;
  OrchardBarkVertex record;
  float radius;  // the ring's radius in the world, metres
};

OrchardBarkPoint orchardBarkPoint() {
  const OrchardInstance tree = trees[draw.firstInstance + uint(gl_InstanceIndex)];
  const OrchardBarkVertex record = bark[gl_VertexIndex];
  vec3 point = record.position.xyz;
  vec3 normal = record.normal.xyz;
  vec3 unused = vec3(0.0, 1.0, 0.0);
  orchardSwayChain(point, normal, unused, int(record.position.w), tree);
  return OrchardBarkPoint(orchardToWorld(point, tree), orchardDirectionToWorld(normal, tree), record,
                          record.ring.y * tree.place.w);
}

#endif
