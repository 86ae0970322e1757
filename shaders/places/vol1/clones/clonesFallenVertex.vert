#version 460
// One corner of a card that is a rigid body, placed by its pose: the same square picture, centred on the body
// as the drawn cards are on their places.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 0
#include "clonesShared.glsl"
#include "clonesCard.glsl"
struct CardPose {
  vec4 position;
  vec4 axisX;
  vec4 axisY;
  vec4 axisZ;
};
layout(std430, set = 0, binding = 1) readonly buffer Poses { CardPose list[]; } poses;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec2 picture;
layout(location = 2) flat out vec3 normal;

void main() {
  const CardPose pose = poses.list[gl_VertexIndex / 6];
  const vec2 corner = clonesCardCorner(gl_VertexIndex % 6);
  const vec2 local = vec2((corner.x - 0.5) * kCardSide, corner.y * kCardSide - kCardFeet - 0.95);
  worldPoint = pose.position.xyz + local.x * pose.axisX.xyz + local.y * pose.axisY.xyz;
  picture = vec2(corner.x, 1.0 - corner.y);
  normal = pose.axisZ.xyz;
  gl_Position = clonesViewProjection() * vec4(worldPoint, 1.0);
}
