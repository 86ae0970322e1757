#version 460
// The animals' skin: countershaded (dark back, light belly) in each shape's own two colours, with the orca's
// white patches, the fish's silver flank and stripes, and the cormorant's pale throat; sun and sky light, a wet
// sheen fresh out of the water, and haze with distance.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 17
#include "oceanShared.glsl"
#include "oceanInstance.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Instances { OceanInstance instances[]; } animals;
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 shapePoint;
layout(location = 3) flat in uint instanceIndex;
layout(location = 0) out vec4 colour;

// How much of the second colour shows at this point of the shape, 0 to 1.
float secondShare(float shape, vec3 p) {
  if (shape < 0.5) {
    const float flank = 1.0 - smoothstep(-0.02, 0.05, p.y);
    const float stripes = 0.25 * smoothstep(0.4, 0.9, sin(p.x * 55.0)) * smoothstep(0.07, 0.0, abs(p.y - 0.03));
    return clamp(flank + stripes, 0.0, 1.0);
  }
  if (shape < 1.5) return 1.0 - smoothstep(-0.07, 0.01, p.y + 0.02 * sin(p.x * 9.0));
  if (shape < 2.5) {
    const float belly = 1.0 - smoothstep(-0.09, -0.05, p.y - 0.12 * max(p.x - 0.1, 0.0));
    const float chin = step(0.22, p.x) * (1.0 - smoothstep(-0.06, -0.02, p.y));
    const float eye = (1.0 - smoothstep(0.025, 0.04, length(vec2(p.x - 0.33, p.y - 0.06)))) * step(0.07, abs(p.z));
    const float flank = (1.0 - smoothstep(0.04, 0.07, length(vec2((p.x + 0.22) * 0.6, p.y + 0.04)))) *
                        step(0.06, abs(p.z));
    const float saddle = 0.35 * (1.0 - smoothstep(0.03, 0.06, length(vec2((p.x + 0.12) * 0.5, p.y - 0.15))));
    return clamp(belly + chin + eye + flank + saddle, 0.0, 1.0);
  }
  return (1.0 - smoothstep(0.02, 0.05, length(vec2(p.x - 0.38, p.y - 0.08))));
}

void main() {
  const OceanInstance animal = animals.instances[instanceIndex];
  vec3 n = normalize(worldNormal);
  const vec3 toPoint = worldPoint - ocean.eye;
  const float distance = length(toPoint);
  const vec3 dir = toPoint / distance;
  if (dot(n, dir) > 0.0) n = -n;
  const vec3 skin = mix(animal.body, animal.second, secondShare(animal.shape, shapePoint));
  const vec3 sun = sunDirection();
  const float light = max(dot(n, sun), 0.0);
  const vec3 skyLight = mix(vec3(0.05, 0.09, 0.12), vec3(0.35, 0.45, 0.6), 0.5 + 0.5 * n.y);
  const vec3 bounce = vec3(0.02, 0.06, 0.07) * max(-n.y, 0.0);
  vec3 lit = skin * (vec3(1.0, 0.93, 0.82) * light * ocean.sun.w + skyLight + bounce);
  const vec3 halfway = normalize(sun - dir);
  const float wet = 0.25 + 0.75 * animal.fade;
  const float shine = animal.shape > 2.5 ? 0.05 : 1.0;
  lit += vec3(1.0, 0.95, 0.85) * pow(max(dot(n, halfway), 0.0), mix(30.0, 120.0, wet)) * wet * shine * 2.5 * light;
  const float rim = pow(1.0 - max(dot(n, -dir), 0.0), 4.0);
  lit += skyColour(reflect(dir, n)) * rim * 0.25 * shine;
  colour = vec4(withHaze(lit, distance, dir), 1.0);
}
