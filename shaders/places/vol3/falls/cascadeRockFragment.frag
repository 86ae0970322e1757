#version 460
// The carved rock and the floor: the tile's sandstone seen from the side on the face and from above on the floor,
// lit by the low sun; the floor near the water is wet and mirrors what stands over it, traced through the scene
// in the traced variant and the sky alone otherwise.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_ray_query : require
#include "cascade.glsl"
#include "cascadeLight.glsl"
#include "cascadeTrace.glsl"
layout(constant_id = 0) const bool cascadeTraced = false;
// Off where every ray is dear: the dry floor, which mirrors little, then takes the sky, and only the wet floor traces.
layout(constant_id = 1) const bool cascadeDryFloorTraced = true;
layout(std430, set = 0, binding = 16) readonly buffer Block { CascadeBlock block; };
layout(set = 0, binding = 19) uniform accelerationStructureEXT cascadeScene;
layout(set = 0, binding = 96) uniform texture2D rockTile;
// The tile repeats across the rock and the floor, and its levels keep the far floor from glittering.
layout(set = 0, binding = 166) uniform sampler rockSampler;
layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 normal = normalize(worldNormal);
  // Seen from the three axes and blended by the normal, so no face of the rock shows the tile stretched. The faces
  // cut across the strata and show them as bands; the floor is the top of one bed and shows none, or the bands,
  // drawn out in depth, would run as streaks across it.
  vec3 weights = pow(abs(normal), vec3(4.0));
  weights /= weights.x + weights.y + weights.z;
  const vec3 p = worldPosition * vec3(0.12, 0.09, 0.12);
  const vec4 faces = texture(sampler2D(rockTile, rockSampler), p.zy) * weights.x +
                     texture(sampler2D(rockTile, rockSampler), p.xy) * weights.z;
  const vec4 top = texture(sampler2D(rockTile, rockSampler), p.xz) * weights.y;
  const float facing = weights.x + weights.z;
  const float strata = facing > 0.0 ? faces.a / facing : 0.5;
  const vec3 stone = faces.rgb * cascadeStrataShade(strata) + top.rgb;
  vec3 albedo = block.clay > 0.5 ? vec3(0.5) : stone;
  // Wet where the water runs: within the sheet's width on the floor, and on the face just behind it; the lighter,
  // more open beds darken most.
  const float inStream = 1.0 - smoothstep(block.halfWidth, block.halfWidth + 1.5, abs(worldPosition.x));
  const float onFloor = step(0.7, normal.y) * step(worldPosition.y, 0.5);
  const float wet = inStream * (onFloor * smoothstep(block.farRun, block.bendEndZ, worldPosition.z) +
                                (1.0 - onFloor) * 0.6) * (0.5 + 0.5 * strata);
  albedo *= 1.0 - 0.45 * wet;
  vec3 lit = cascadeLit(albedo, normal, worldPosition, block);
  if (onFloor > 0.5) {
    const vec3 view = normalize(worldPosition - block.eye);
    const vec3 mirrored = reflect(view, normal);
    const bool traces = cascadeTraced && (cascadeDryFloorTraced || wet > 0.02);
    const vec3 seen = traces ? cascadeTraceFrom(cascadeScene, worldPosition, mirrored, block)
                                    : cascadeSky(mirrored, block) * 0.6;
    const float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(-view, normal), 0.0), 5.0);
    lit = mix(lit, seen, clamp(fresnel + 0.25 * wet, 0.0, 1.0) * (0.25 + 0.6 * wet));
  }
  colour = vec4(cascadeFogged(lit, worldPosition, block) * block.exposure * 1.6, 1.0);
}
