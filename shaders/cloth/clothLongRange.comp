#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// Each particle stays within its rest distance (and a little slack) of its nearest pin, which keeps a long cloth
// from stretching under its own weight however few iterations it gets.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Anchors { uint anchors[]; };
layout(std430, set = 0, binding = 2) readonly buffer AnchorDistances { float anchorDistances[]; };
layout(std430, set = 0, binding = 3) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 4) readonly buffer Active { uint activeParticles[]; };

void main() {
  uint t;
  if (!threadIndex(t)) return;
  const uint p = activeParticles[t];
  const uint anchor = anchors[p];
  const vec4 x = positions[p];
  if (anchor == kNoAnchor || x.w == 0.0) return;
  const vec3 from = positions[anchor].xyz;
  const float most = anchorDistances[p] * (1.0 + max(b.tetherSlack, 0.0));
  const vec3 along = x.xyz - from;
  const float d = length(along);
  if (d > most) positions[p] = vec4(from + along * (most / d), x.w);
}
