#version 460
// The height field with each ring's shape worked out from its exponentials, cosine and sine.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
#include "burbleFieldShared.glsl"

vec3 burbleRingShape(float age, float tau) { return burbleRing(age, tau); }
