#version 460
// One thread a hanging apple of a batch: where it hangs now on its swaying branch, its stalk leaning with the
// wind and swinging with the flutter, or nothing where the tree's apple has fallen.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#define ORCHARD_VIEW_BINDING 0
#include "orchardSway.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 4) readonly buffer Apples { OrchardApple apples[]; };
layout(std430, set = 0, binding = 5) writeonly buffer Placed { OrchardPlacement placed[]; };
layout(std430, set = 0, binding = 6) readonly buffer Threads { uint threads; };

bool fallen(OrchardInstance tree, uint apple) {
  const uint low = uint(tree.kind.y), high = uint(tree.kind.z);
  return apple < 24u ? ((low >> apple) & 1u) != 0u : ((high >> (apple - 24u)) & 1u) != 0u;
}

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= threads || draw.perTree == 0u) return;
  const OrchardInstance tree = trees[draw.firstInstance + i / draw.perTree];
  const uint which = i % draw.perTree;
  const OrchardApple apple = apples[which];
  vec3 centre = apple.position.xyz;
  vec3 along = vec3(0.0, 1.0, 0.0), normal = along;
  orchardSwayChain(centre, along, normal, int(apple.position.w), tree);
  const vec3 wind = vec3(tree.wind.x, 0.0, tree.wind.z);
  const vec3 across = vec3(-tree.wind.z, 0.0, tree.wind.x);
  const float phi = 2.0 * kOrchardPi * apple.shape.w;
  const float t = 0.1 * tree.wind.y + 0.3 * tree.lean.w * sin(phi + orchardPhase(7));
  const float e = 0.16 * tree.lean.w * sin(1.7 * phi + orchardPhase(15));
  const vec3 hanging = orchardRotate(vec3(0.0, -1.0, 0.0), vec3(0.0),
                                     t * cross(wind, vec3(0.0, 1.0, 0.0)) + e * cross(across, vec3(0.0, 1.0, 0.0)));
  centre += (0.85 * apple.shape.x + apple.shape.y) * hanging;
  const float radius = fallen(tree, which) ? 0.0 : apple.shape.x * tree.place.w;
  placed[draw.firstPlacement + i] =
      OrchardPlacement(vec4(orchardToWorld(centre, tree), radius), vec4(orchardDirectionToWorld(hanging, tree),
                       apple.shape.z), vec4(tree.place.y, apple.shape.w, 1.0, 0.0), vec4(0.0));
}
