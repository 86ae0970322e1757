#version 460
// The particles' picture: each pixel takes the colours of the families on it, a family that has just come back to
// its leader glowing brighter; crowds saturate softly and a lone particle still shows.
// Each pixel empties its counts as it reads them, so that the buffer is clear for the next frame's splat without
// a fill.
#extension GL_GOOGLE_include_directive : require
#include "oldFriends.glsl"
layout(std430, set = 0, binding = 17) readonly buffer Subflocks { Subflock subflocks[]; };
layout(std430, set = 0, binding = 18) readonly buffer Block { FlockBlock block; };
layout(std430, set = 0, binding = 26) buffer Coverage { uint coverage[]; };
layout(std430, set = 0, binding = 27) readonly buffer Size { uvec2 size; };
layout(std430, set = 0, binding = 28) readonly buffer Tail { vec4 empty; };
layout(location = 0) out vec4 colour;

// How fast a pixel's light fills with the particles on it, for each 255 of count.
const float kFill = 8.0;
// A full pixel's light for a glow of 1.
const float kLight = 1.0;

void main() {
  const uvec2 at = min(uvec2(gl_FragCoord.xy), size - 1u);
  const uint pixel = at.y * size.x + at.x;
  vec3 hues = vec3(0.0);
  float total = 0.0;
  for (uint f = 0u; f < block.subflocks; ++f) {
    const uint at = f * size.x * size.y + pixel;
    const float covered = float(coverage[at]) / 255.0;
    coverage[at] = 0u;
    hues += vec3(subflocks[f].red, subflocks[f].green, subflocks[f].blue) * subflocks[f].glow * covered;
    total += covered;
  }
  // One particle alone (a count of 12 to 32) lights its pixel to about a third of its family's full light, so it
  // shows as a point of its own however many particles the flock has; a crowd fills its pixels to the full light
  // and no further. Where families cross, the pixel takes their colours in the shares their particles hold, not
  // their sum, so a crossing stays as bright as one family and keeps its hues instead of adding up to white.
  const float filled = 1.0 - exp(-kFill * total);
  vec3 light = total > 0.0 ? hues / total * filled : vec3(0.0);
  light *= block.glow * (1.0 + 0.5 * block.beatPulse) * kLight;
  colour = vec4(light, 1.0) + vec4(empty.rgb, 0.0);
}
