#version 460
// The reference grid: thin cyan lines on the water, brighter where a ring lifts them, fading into the haze.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
#include "burbleWaterInputs.glsl"

void main() {
  // Drawn from tessellated patches, the lines inside a patch are not the grid's: only the patch edges, on the
  // whole-unit lines, are kept.
  const vec2 offGrid = abs(fract(worldPoint.xz + 0.5) - 0.5);
  if (min(offGrid.x, offGrid.y) > 0.01) discard;
  const vec3 eye = burbleEye();
  const float fade = 1.0 - burbleHaze(length(worldPoint.xz - eye.xz));
  const vec3 line = vec3(0.03, 0.14, 0.22) * (1.0 + 8.0 * ringGlow) + ringTint * 4.0;
  colour = vec4(mix(burbleSky(vec3(0.0, 0.02, 1.0)), line, fade), 1.0);
}
