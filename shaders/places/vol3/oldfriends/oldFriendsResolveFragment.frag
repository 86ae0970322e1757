#version 460
// The particles' picture: each pixel takes every family's colour as strongly as that family covers it, a family
// that has just come back to its leader glowing brighter; crowds saturate softly. Each pixel empties its counts as
// it reads them, so that the buffer is clear for the next frame's splat without a fill.
#extension GL_GOOGLE_include_directive : require
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 17) readonly buffer Subflocks { Subflock subflocks[]; };
layout(std430, set = 0, binding = 18) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 26) buffer Coverage { uint coverage[]; };
layout(std430, set = 0, binding = 27) readonly buffer Size { uvec2 size; };
layout(std430, set = 0, binding = 28) readonly buffer Tail { vec4 empty; };
layout(location = 0) out vec4 colour;

void main() {
  const uvec2 at = min(uvec2(gl_FragCoord.xy), size - 1u);
  const uint pixel = at.y * size.x + at.x;
  vec3 light = vec3(0.0);
  for (uint f = 0u; f < block.subflocks; ++f) {
    const uint at = f * size.x * size.y + pixel;
    const float covered = float(coverage[at]) / 255.0;
    coverage[at] = 0u;
    light += vec3(subflocks[f].red, subflocks[f].green, subflocks[f].blue) * subflocks[f].glow * covered;
  }
  // A larger flock spreads the same light over more particles, so that its brightness does not follow the count.
  const float share = clamp(150000.0 / float(max(block.count, 1u)), 0.1, 10.0);
  light *= block.glow * (1.0 + 0.5 * block.beatPulse) * 0.3 * share;
  colour = vec4(light / (1.0 + 0.1 * light), 1.0) + vec4(empty.rgb, 0.0);
}
