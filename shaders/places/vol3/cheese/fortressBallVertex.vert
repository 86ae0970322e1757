#version 460
// One of the eight balls in flight: launched from the muzzle, flying under gravity to the cheese (and, off the
// cheddar, bouncing back); a ball not yet fired or landed draws nothing.
#extension GL_GOOGLE_include_directive : require
#define FORTRESS_BLOCK_BINDING 0
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 ball;  // number, roll, eye distance, 0

const float kBallRadius = 1.8;

void hide() {
  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
  ball = vec4(0.0);
}

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const int slot = gl_InstanceIndex;
  const vec4 launch = block.ballLaunch[slot], velocity = block.ballVelocity[slot];
  const float t = block.head.y - launch.w;
  if (launch.w < 0.0 || t < 0.0 || t > velocity.w) {
    hide();
    return;
  }
  const vec3 at = flight(launch, velocity, t);
  const vec4 clip = fortressClip(at, block.head.x);
  gl_Position = clip + vec4(corner * kBallRadius * kFocal * vec2(1.0 / block.head.x, 1.0), 0.0, 0.0);
  ball = vec4(block.ballNumber[slot].x, t * 9.0, clip.w, 0.0);
}
