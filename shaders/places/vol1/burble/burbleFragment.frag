#version 460
// The water: the night sky mirrored more strongly the flatter it is seen, the lights pooling on it and glinting
// off the ring crests, each ring lit in its drop's colour along its crests, all fading into the haze far off.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
#include "burbleWaterInputs.glsl"

// A ring's own light: its drop's colour, bright along the crests and dim in the troughs between them. The drops
// are small (heights of a few hundredths), so the light saturates with the ring's strength rather than growing
// with it, or every ring but the loudest drop's would stay lost in the dark water.
vec3 ringLight(vec3 tint, float glow, float height) {
  if (glow <= 1e-6) return vec3(0.0);
  const vec3 hue = tint / glow;
  const float crest = clamp(height / glow, -1.0, 1.0);
  const float strength = 1.0 - exp(-glow * 30.0);
  return hue * strength * (0.06 + 2.0 * max(crest, 0.0) * max(crest, 0.0));
}

void main() {
  const vec3 eye = burbleEye();
  const vec3 n = normalize(surfaceNormal);
  const vec3 toEye = normalize(eye - worldPoint);
  const float facing = max(dot(n, toEye), 0.0);
  const float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);
  vec3 reflected = reflect(-toEye, n);
  reflected.y = abs(reflected.y);
  vec3 water = vec3(0.0008, 0.0025, 0.005) + burbleSky(reflected) * fresnel;
  for (int i = 0; i < 3; ++i) {
    const vec3 toLight = burbleLightPlace(i) - worldPoint;
    const float distance = length(toLight);
    const vec3 l = toLight / max(distance, 1e-3);
    const float reach = burbleLight(i, 7);
    const float fall = pow(clamp(1.0 - distance / reach, 0.0, 1.0), 2.0) / (1.0 + distance * distance * 0.02);
    const vec3 light = burbleLightColour(i) * burbleLight(i, 3) * fall;
    const vec3 halfway = normalize(l + toEye);
    const float glint = pow(max(dot(n, halfway), 0.0), 160.0) + 0.3 * pow(max(dot(n, halfway), 0.0), 8.0);
    water += light * (0.006 * max(dot(n, l), 0.0) + 0.2 * glint * (0.3 + fresnel));
  }
  water += ringLight(ringTint, ringGlow, ringHeight);
  const vec3 haze = burbleSky(normalize(worldPoint - eye));
  colour = vec4(mix(water, haze, burbleHaze(length(worldPoint.xz - eye.xz))), 1.0);
}
