#version 460
// One hair lock of one cow, a strip of two vertices a step out from the hide along its normal (six steps, three
// on a device that draws with the processor), the lock bending down under its own weight and stirring with the
// clock, narrowing to its tip. Drawn as instanced strips, or, where each instance costs its own draw (a device
// that draws with the processor), as one list whose indices hold each lock's strip in turn.
#extension GL_GOOGLE_include_directive : require
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingCowPoints.glsl"
layout(std430, set = 0, binding = 1) readonly buffer HerdBlock {
  uint locks, segments;
  float clock;
  uint zero;
  vec4 rect;  // x0, y0, width, height
} herd;
layout(std430, set = 0, binding = 2) readonly buffer Locks { CowPoint locksHeld[]; };
layout(std430, set = 0, binding = 3) readonly buffer Bones { mat4 bones[14]; };
layout(constant_id = 0) const bool campingLocksListed = false;
// Locks drawn fewer are drawn wider, so that the coat still covers the hide.
layout(constant_id = 1) const uint campingLockWidthPercent = 100u;
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 colour;
layout(location = 3) out float along;
mat4 cowBone(uint cow, uint bone) { return bones[7u * cow + bone]; }

void main() {
  const uint perLock = 2u * herd.segments + 2u;
  const uint instance = campingLocksListed ? uint(gl_VertexIndex) / perLock : uint(gl_InstanceIndex);
  const int vertex = campingLocksListed ? int(uint(gl_VertexIndex) % perLock) : gl_VertexIndex;
  const uint cow = instance / max(herd.locks, 1u);
  const uint index = instance % max(herd.locks, 1u);
  const CowPoint lock = locksHeld[index];
  const float step = float(vertex / 2) / float(herd.segments);
  const float across = (vertex & 1) != 0 ? 1.0 : -1.0;
  const vec3 root = skinned(cow, lock, cowPosition(lock), lock.weight);
  const vec3 n = skinnedNormal(cow, lock, cowNormal(lock));
  const float seed = fract(sin(float(index) * 12.9898) * 43758.5453);
  const float reach = 0.075 * lock.lockLength * (0.75 + 0.5 * seed);
  const vec3 stir = 0.012 * vec3(sin(herd.clock * 2.1 + seed * 40.0), 0.0, cos(herd.clock * 1.7 + seed * 23.0));
  // Out along the normal at first, then falling: a lock of long coat hangs.
  const vec3 out1 = n * (reach * 0.45 * step), fall = vec3(0.0, -reach * step * step, 0.0);
  const vec3 centre = root + out1 + fall + stir * step * step;
  const vec3 direction = normalize(n * 0.45 + vec3(0.0, -2.0 * step, 0.0) + 1e-4);
  const vec3 toEye = normalize(sceneEye() - centre);
  const vec3 side = normalize(cross(direction, toEye) + 1e-5);
  const float width = 0.004 * (1.0 - 0.85 * step) * (0.8 + 0.4 * seed) * float(campingLockWidthPercent) / 100.0;
  world = centre + side * (across * width);
  normal = normalize(mix(n, cross(side, direction), 0.5));
  colour = cowTint(cow, cowColour(lock), lock.coat) * (0.6 + 0.5 * seed);
  along = step;
  const vec3 pixel = toScenePixels(world);
  // Clip space runs up the picture on this render interface.
  const vec2 clip = vec2(2.0, -2.0) * (pixel.xy - herd.rect.xy) / herd.rect.zw + vec2(-1.0, 1.0);
  gl_Position = vec4(clip, 0.05 / max(pixel.z, 0.05), 1.0);
}
