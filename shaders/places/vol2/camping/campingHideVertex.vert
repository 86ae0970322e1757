#version 460
// A hide corner of one cow (the instance): carried by its bones into the world and onto the herd's rectangle of
// the picture, with a depth that grows towards the camera.
#extension GL_GOOGLE_include_directive : require
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingCowPoints.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Hide { CowPoint hide[]; };
layout(std430, set = 0, binding = 2) readonly buffer Bones { mat4 bones[14]; };
layout(std430, set = 0, binding = 3) readonly buffer HerdBlock {
  uint locks, segments;
  float clock;
  uint zero;
  vec4 rect;  // x0, y0, width, height
} herd;
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec3 colour;
mat4 cowBone(uint cow, uint bone) { return bones[7u * cow + bone]; }

void main() {
  const uint cow = uint(gl_InstanceIndex);
  const CowPoint point = hide[gl_VertexIndex];
  world = skinned(cow, point, cowPosition(point), point.weight);
  normal = skinnedNormal(cow, point, cowNormal(point));
  colour = cowTint(cow, cowColour(point), point.coat);
  const vec3 pixel = toScenePixels(world);
  // Clip space runs up the picture on this render interface.
  const vec2 clip = vec2(2.0, -2.0) * (pixel.xy - herd.rect.xy) / herd.rect.zw + vec2(-1.0, 1.0);
  gl_Position = vec4(clip, 0.05 / max(pixel.z, 0.05), 1.0);
}
