#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each particle pushed apart from the particles of other parts of the cloth that came closer than twice its
// thickness, found through the hash's 27 cells about it. Neighbours that were that close in the rest shape are
// the cloth's own weave and are left alone. The push is halved (the other particle takes the other half), eased
// in by the ramp, and never larger than the thickness a substep allows.
layout(std430, set = 0, binding = 0) readonly buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 2) readonly buffer Rest { vec4 rest[]; };
layout(std430, set = 0, binding = 3) readonly buffer Sorted { uint sortedParticles[]; };
layout(std430, set = 0, binding = 4) readonly buffer CellStarts { uint cellStarts[]; };
layout(std430, set = 0, binding = 5) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 6) buffer Corrections { vec4 corrections[]; };
layout(std430, set = 0, binding = 7) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  const vec4 x = positions[p];
  vec3 push = vec3(0.0);
  const float size = hashCellSize(b);
  for (int k = 0; k < 27; ++k) {
    const vec3 offset = vec3(k % 3 - 1, (k / 3) % 3 - 1, k / 9 - 1) * size;
    const uint cell = hashCell(x.xyz + offset, size, b.hashSize);
    for (uint s = cellStarts[cell]; s < cellStarts[cell + 1u]; ++s) {
      const uint q = sortedParticles[s];
      if (q == p || distance(rest[p].xyz, rest[q].xyz) < b.separation) continue;
      const vec3 apart = x.xyz - positions[q].xyz;
      const float d = length(apart);
      if (d < b.separation && d > 1e-9) push += apart / d * (0.5 * (b.separation - d));
    }
  }
  const float most = b.selfBound * b.h;
  const float len = length(push);
  if (len > most) push *= most / len;
  corrections[p] = vec4(push * b.selfRamp * (x.w > 0.0 ? 1.0 : 0.0), 0.0);
}
