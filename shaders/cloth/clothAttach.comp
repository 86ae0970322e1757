#version 460
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64) in;
#include "clothShared.glsl"
// An attached particle is led along its target's motion through the frame, substep by substep. It weighs nothing
// until the substep's velocities are taken, so that the cloth it holds cannot pull it off its path; its own
// weight waits in its previous position's fourth value, where the prediction left it.
layout(std430, set = 0, binding = 0) buffer Positions { vec4 positions[]; };
layout(std430, set = 0, binding = 1) readonly buffer Previous { vec4 previous[]; };
layout(std430, set = 0, binding = 2) buffer Velocities { vec4 velocities[]; };
struct Attachment { uvec4 particle; vec4 target; vec4 motion; };
layout(std430, set = 0, binding = 3) readonly buffer Attachments { Attachment attachments[]; };
layout(std430, set = 0, binding = 4) readonly buffer Block { ClothBlock b; };
layout(std430, set = 0, binding = 5) readonly buffer Count { uint attachmentCount; };

void main() {
  uint i;
  if (!threadIndex(i) || i >= attachmentCount) return;
  const Attachment a = attachments[i];
  const uint p = a.particle.x;
  const vec3 to = a.target.xyz + a.motion.xyz * b.substepFraction;
  positions[p] = vec4(to, 0.0);
  velocities[p] = vec4(b.frameTime > 0.0 ? a.motion.xyz / b.frameTime : vec3(0.0), 0.0);
}
