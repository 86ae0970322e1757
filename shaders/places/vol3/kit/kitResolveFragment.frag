#version 460
// The particles' picture: each pixel takes every drum's colour as strongly as that drum's particles cover it,
// brighter while the music is loud; a crowded pixel saturates softly in its own hue rather than burning out. Each
// pixel empties its counts as it reads them, so that the buffer is clear for the next frame's splat without a fill.
#extension GL_GOOGLE_include_directive : require
#include "kit.glsl"
layout(std430, set = 0, binding = 17) readonly buffer Drums { KitDrum drums[]; };
layout(std430, set = 0, binding = 18) readonly buffer Block { KitBlock block; };
layout(std430, set = 0, binding = 26) buffer Coverage { uint coverage[]; };
layout(std430, set = 0, binding = 27) readonly buffer Size { uvec2 size; };
layout(std430, set = 0, binding = 28) readonly buffer Tail { vec4 empty; };
layout(location = 0) out vec4 colour;

void main() {
  const uvec2 at = min(uvec2(gl_FragCoord.xy), size - 1u);
  const uint pixel = at.y * size.x + at.x;
  // A larger picture spreads the same sparks over more pixels: each pixel's share is raised to what a picture of
  // 180 rows (a 640 by 360 frame's) shows, so a strike reads as brightly in a large window.
  const float rows = float(size.y) / 180.0;
  const float spreadOver = max(1.0, rows * rows);
  vec3 light = vec3(0.0);
  for (uint d = 0; d < block.drums; ++d) {
    const uint at = d * size.x * size.y + pixel;
    const float covered = float(coverage[at]) / 255.0;
    coverage[at] = 0u;
    light += kitColour(drums[d]) * drums[d].glow * covered * 0.3 * spreadOver;
  }
  light *= 0.5 + 0.5 * block.peak;
  // Softened by the strongest channel, so a crowded pixel keeps its drum's hue instead of washing towards white.
  colour = vec4(light / (1.0 + 0.15 * max(light.r, max(light.g, light.b))), 1.0) + vec4(empty.rgb, 0.0);
}
