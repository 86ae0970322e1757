#version 460
// The powder smoke of the last shot: a burst of puffs from the muzzle that billows forward, rises, spreads and
// thins over four seconds; and a little dust when a lob knocks the cannon back.
#extension GL_GOOGLE_include_directive : require
#define FORTRESS_BLOCK_BINDING 0
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 puff;  // grey, alpha, 0, 0

#include "lowbias32.glsl"

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const uint i = uint(gl_InstanceIndex);
  const float age = block.head.y - block.cannon.z - 0.6 * unit24(i * 3u + 1u) * unit24(i * 5u + 2u);
  if (block.cannon.z < -50.0 || age < 0.0 || age > 4.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    puff = vec4(0.0);
    return;
  }
  const vec3 direction = barrelDirection();
  const vec3 muzzle = kPivot + direction * 3.0;
  const vec3 scatter = vec3(unit24(i * 7u), unit24(i * 11u + 3u), unit24(i * 13u + 5u)) * 2.0 - 1.0;
  const float burst = 9.0 * unit24(i * 17u + 7u);
  const float travel = burst * (1.0 - exp(-age * 2.5)) / 2.5;
  const vec3 at = muzzle + (direction * 2.2 + scatter) * travel + vec3(0.8, 1.0, 1.5) * age;
  const vec4 clip = fortressClip(at, block.head.x);
  const float size = 0.25 + 0.55 * age + 0.2 * unit24(i * 19u);
  gl_Position = clip + vec4(corner * size * kFocal * vec2(1.0 / block.head.x, 1.0), 0.0, 0.0);
  const float grey = 0.75 + 0.2 * unit24(i * 23u);
  puff = vec4(grey, 0.05 * (1.0 - age / 4.0) * min(age * 8.0, 1.0), 0.0, 0.0);
}
