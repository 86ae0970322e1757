#version 460
// One vertex of a baked animal, bent and flapped in its own space, then placed by its instance. Fish and
// whales wave their tails from side to side; the cormorant's wings beat up and down about its shoulders and fold
// in along its body.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 2
#include "oceanShared.glsl"
#include "oceanInstance.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Mesh { BakedVertex vertices[]; } mesh;
layout(std430, set = 0, binding = 1) readonly buffer Instances { OceanInstance instances[]; } animals;
layout(std430, set = 0, binding = 3) readonly buffer First { uint firstInstance; };
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) out vec3 shapePoint;
layout(location = 3) flat out uint instanceIndex;

void main() {
  instanceIndex = firstInstance + uint(gl_InstanceIndex);
  const OceanInstance animal = animals.instances[instanceIndex];
  const BakedVertex baked = mesh.vertices[gl_VertexIndex];
  vec3 p = baked.position.xyz;
  vec3 n = baked.normal.xyz;
  shapePoint = p;
  if (animal.shape < 2.5) {
    // The tail sweeps across, more the farther back; the head barely moves.
    const float behind = max(0.12 - p.x, 0.0);
    const float sweep = animal.bend * behind * behind * 3.2;
    p.z += sweep;
    n = normalize(n + vec3(animal.bend * behind * 6.4 * n.z, 0.0, 0.0));
  } else {
    const float span = abs(p.z);
    const float outer = smoothstep(0.07, 0.16, span);
    // Folded wings lie along the body; open ones beat about the shoulder.
    const float fold = mix(0.22, 1.0, animal.wing);
    const float reach = 0.07 + (span - 0.07) * fold;
    const float beat = sin(animal.flap * 2.0 * kOceanPi) * 0.55 * animal.wing;
    const float lift = (span - 0.07) * fold * beat * outer;
    p.z = mix(p.z, sign(p.z) * reach, outer);
    p.y += lift - (1.0 - animal.wing) * outer * 0.03;
    p.x -= (1.0 - animal.wing) * outer * (span - 0.07) * 0.4;
    n = normalize(n + vec3(0.0, 0.0, -sign(p.z) * beat * outer * n.y));
    // A bird coming up from the water shakes its body.
    p.y += animal.bend * 0.08 * sin(p.x * 20.0);
  }
  const vec4 world = animal.model * vec4(p, 1.0);
  worldPoint = world.xyz;
  worldNormal = normalize(mat3(animal.model) * n);
  gl_Position = toClip(world.xyz);
}
