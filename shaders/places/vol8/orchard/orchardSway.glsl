// The sway of a tree's point through its branch and up to five branches it grows from, each turned about its
// own origin by the wind's push along and across it and by its own phase: the tips move most, the trunk least.
// Reads the planted trees at binding 2, the kind's branches at 3 and their sway entries at 7.
#ifndef ORCHARD_SWAY_GLSL
#define ORCHARD_SWAY_GLSL
#include "orchardScene.glsl"

layout(std430, set = 0, binding = 2) readonly buffer OrchardTrees { OrchardInstance trees[]; };
layout(std430, set = 0, binding = 3) readonly buffer OrchardBranches { OrchardBranch branches[]; };
layout(std430, set = 0, binding = 7) readonly buffer OrchardSway { vec4 swayEntries[]; };

// Moves `point` and turns `along` and `normal` (in the tree's frame) with the branch chain from `branch`.
void orchardSwayChain(inout vec3 point, inout vec3 along, inout vec3 normal, int branch, OrchardInstance tree) {
  const vec3 wind = vec3(tree.wind.x, 0.0, tree.wind.z);
  const vec3 across = vec3(-tree.wind.z, 0.0, tree.wind.x);
  const int count = branches.length();
  for (int link = 0; link < 6 && branch >= 0 && branch < count; ++link) {
    const OrchardBranch b = branches[branch];
    const vec4 e = swayEntries[branch];
    const int level = int(b.origin.w + 0.5);
    const float weight = level < 2 ? 1.0 : level == 2 ? 0.6 : level == 3 ? 0.3 : 0.2;
    const float g = tree.wind.w * weight;
    const float trunk = level == 1 ? 0.41666666 : 0.0;
    const float a = b.sway.x;
    const float h = a * (0.55 * tree.wind.y + 0.45 * g * (0.68 * e.x + 0.32 * e.y)) +
                    trunk * (tree.lean.x * wind.x + tree.lean.z * wind.z);
    const float q = 0.38 * a * g * e.z + trunk * (tree.lean.z * wind.x - tree.lean.x * wind.z);
    const float v = 0.22 * a * g * e.w;
    const vec3 t = b.direction.xyz;
    const vec3 rotation = v * cross(t, vec3(0.0, 1.0, 0.0)) + h * cross(t, wind) + q * cross(t, across);
    const mat3 turn = orchardTurn(rotation);
    point = b.origin.xyz + turn * (point - b.origin.xyz);
    along = turn * along;
    normal = turn * normal;
    branch = int(b.sway.w);
  }
}

#endif
