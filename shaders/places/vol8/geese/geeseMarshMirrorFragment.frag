#version 460
// The marsh with the geese's smoothed reflection laid on its water: the reflection picture is read a little
// displaced by the water's slope, so that the ripples break it up, and shown by the mask and the water's
// reflectance.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 16
#include "geeseScene.glsl"
#include "geeseMarsh.glsl"

layout(set = 0, binding = 96) uniform texture2D reflectionColour;
layout(set = 0, binding = 97) uniform texture2D reflectionMask;
layout(set = 0, binding = 160) uniform sampler geeseLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 waterPoint, waterNormal;
  float fresnel;
  vec3 marsh = marshColour(viewRay(screenOf(pictureCoordinate)), waterPoint, fresnel, waterNormal);
  if (waterPoint != vec3(0.0)) {
    const vec2 shift = vec2(waterNormal.x, -waterNormal.z) * 0.06;
    const vec2 at = pictureCoordinate + shift;
    const vec4 seen = texture(sampler2D(reflectionColour, geeseLinear), at);
    const float mask = texture(sampler2D(reflectionMask, geeseLinear), at).r;
    const vec3 mirrored = seen.rgb / max(seen.a, 1e-3);
    marsh = mix(marsh, mirrored, clamp(mask, 0.0, 1.0) * (0.35 + 0.65 * fresnel) * step(1e-3, seen.a));
  }
  colour = vec4(marsh, 1.0);
}
