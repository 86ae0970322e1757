#version 460
// The kitchen's smoke: a thin plume leaving the chimney, drifting right on the evening breeze, widening and
// thinning as it climbs, its puffs rolling upwards with time.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 16
#include "taverna.glsl"
layout(location = 0) in vec2 corner;
layout(location = 1) in float time;
layout(location = 0) out vec4 colour;

void main() {
  const float rise = (corner.y + 1.0) * 0.5;  // 0 at the chimney, 1 at the top
  const float centre = -0.45 + 0.7 * rise * rise + 0.08 * sin(rise * 6.0 - time * 0.8);
  const float width = 0.08 + 0.35 * rise;
  const float across = (corner.x - centre) / width;
  const float billow = cellNoise(vec2(corner.x * 3.0, corner.y * 2.5 - time * 0.6)) * 0.6 +
                       cellNoise(vec2(corner.x * 7.0, corner.y * 6.0 - time * 1.3)) * 0.4;
  const float density = max(1.0 - across * across, 0.0) * billow * (1.0 - rise) * smoothstep(0.0, 0.06, rise);
  const float alpha = 0.45 * density;
  // Blending takes premultiplied colour.
  colour = vec4(vec3(0.82, 0.72, 0.7) * alpha, alpha);
}
