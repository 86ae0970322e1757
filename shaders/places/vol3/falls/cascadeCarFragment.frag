#version 460
// The station wagon: deep red paint, glass, chrome, tyres and trim; its lamps glow by the record (headlamps with
// the lights, tail lamps brighter when braking, white when reversing). Paint, glass and chrome mirror what is
// round them, traced through the scene in the traced variant and the sky alone otherwise.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_ray_query : require
#include "cascade.glsl"
#include "cascadeLight.glsl"
#include "cascadeTrace.glsl"
layout(constant_id = 0) const bool cascadeTraced = false;
layout(std430, set = 0, binding = 16) readonly buffer Block { CascadeBlock block; };
layout(std430, set = 0, binding = 20) readonly buffer Wagon { vec4 rows[3]; vec4 lamps; } wagon;
layout(set = 0, binding = 19) uniform accelerationStructureEXT cascadeScene;
layout(location = 0) in vec3 worldPosition;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) flat in float material;
layout(location = 0) out vec4 colour;

const vec3 kAlbedo[7] = vec3[7](vec3(0.42, 0.05, 0.04), vec3(0.02, 0.03, 0.04), vec3(0.7, 0.7, 0.72),
                                vec3(0.03, 0.03, 0.03), vec3(0.9, 0.9, 0.8), vec3(0.5, 0.02, 0.02),
                                vec3(0.05, 0.05, 0.05));
const float kMirror[7] = float[7](0.25, 0.6, 0.85, 0.0, 0.1, 0.1, 0.05);

void main() {
  const int kind = clamp(int(material + 0.5), 0, 6);
  const vec3 normal = normalize(worldNormal);
  const vec3 albedo = block.clay > 0.5 ? vec3(0.6) : kAlbedo[kind];
  vec3 lit = cascadeLit(albedo, normal, worldPosition, block);
  const vec3 view = normalize(worldPosition - block.eye);
  const vec3 mirrored = reflect(view, normal);
  const vec3 seen = cascadeTraced ? cascadeTraceFrom(cascadeScene, worldPosition + normal * 0.01, mirrored, block)
                                  : cascadeSky(mirrored, block);
  const float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(-view, normal), 0.0), 5.0);
  lit = mix(lit, seen, clamp(kMirror[kind] + fresnel * 0.5, 0.0, 1.0) * step(0.5, 1.0 - float(kind == 3)));
  const float brake = wagon.lamps.x, reverse = wagon.lamps.y, lights = wagon.lamps.z;
  if (kind == 4) lit += vec3(1.0, 0.92, 0.7) * 6.0 * lights;
  if (kind == 5) lit += mix(vec3(1.0, 0.05, 0.02) * (0.8 * lights + 3.0 * brake), vec3(2.5), reverse);
  colour = vec4(cascadeFogged(lit, worldPosition, block) * block.exposure * 1.6, 1.0);
}
