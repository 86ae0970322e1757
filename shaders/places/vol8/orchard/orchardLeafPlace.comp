#version 460
// One thread a drawn leaf of a batch: its tree's instance and its leaf of the kind, swayed with its branch,
// fluttered by the gusts on its own phase, and carried into the world; a thinned tree's leaves grow to cover
// for the ones left out.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#define ORCHARD_VIEW_BINDING 0
#include "orchardSway.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 4) readonly buffer Leaves { OrchardLeaf leaves[]; };
layout(std430, set = 0, binding = 5) writeonly buffer Placed { OrchardPlacement placed[]; };
layout(std430, set = 0, binding = 6) readonly buffer Threads { uint threads; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= threads || draw.perTree == 0u) return;
  const uint treeIndex = draw.firstInstance + i / draw.perTree;
  const OrchardInstance tree = trees[treeIndex];
  const OrchardLeaf leaf = leaves[i % draw.perTree];
  vec3 base = leaf.base.xyz;
  vec3 axis = leaf.axis.xyz;
  vec3 normal = leaf.normal.xyz;
  orchardSwayChain(base, axis, normal, int(leaf.base.w), tree);
  // The flutter: the leaf twists about its stalk and lifts in the gusts, each on its own phase.
  const float phase = leaf.normal.w + orchardPhase(int(leaf.look.w * 7.0) & 15) * (1.0 + leaf.look.w);
  const float flutter = tree.lean.w * (0.6 + 0.4 * sin(phase * 1.7)) * sin(phase);
  const vec3 wind = vec3(tree.wind.x, 0.0, tree.wind.z);
  axis = normalize(orchardRotate(axis, vec3(0.0), cross(axis, wind) * (0.35 * tree.wind.y + 0.9 * tree.lean.y) +
                                                      axis * flutter * 2.2));
  normal = normalize(orchardRotate(normal, vec3(0.0), axis * flutter * 2.2));
  const float size = leaf.axis.w * draw.leafScale * tree.place.w;
  placed[draw.firstPlacement + i] =
      OrchardPlacement(vec4(orchardToWorld(base, tree), size), vec4(orchardDirectionToWorld(axis, tree), leaf.look.x),
                       vec4(orchardDirectionToWorld(normal, tree), leaf.look.y),
                       vec4(leaf.look.z, leaf.look.w, flutter, tree.lean.y));
}
