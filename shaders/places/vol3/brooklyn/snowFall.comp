#version 460
// One step of a flake: down at its own speed (faster with the bass), drifted by the wind and its gusts,
// fluttering, and swirled while the globe is shaken. A falling flake that reaches the snow counts itself on its
// cell and is born again at the top; how many fall follows how hard it snows, the rest wait unseen.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "snowKernels.glsl"

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= kFlakeCount) return;
  SnowFlake flake = flakes[i];
  const float dt = snow.rows[0].z;
  const float clock = snow.rows[0].y;
  const float drive = snow.rows[8].y;
  const float share = clamp(snow.rows[8].x * (1.0 + 0.7 * drive) / 1.7, 0.0, 1.0);
  const bool falling = unit24(i * 13u + 1u) < share;
  const vec4 globe = snow.rows[55];
  const float speed = snow.rows[5].y / snow.rows[7].y * flake.look.y * (1.0 + drive);
  const float flutter = sin(clock * snow.rows[5].w * (0.3 + 0.2 * flake.look.x) + flake.place.w);
  const float gust = snow.rows[6].z * sin(clock * 1.3 + flake.place.z * 0.7);
  vec3 velocity = vec3(snow.rows[6].y * 0.35 + gust + 0.12 * flutter, -speed, 0.05 * cos(flake.place.w + clock));
  const vec2 fromMiddle = flake.place.xz - vec2(0.0, 3.4);
  velocity.xz += (globe.w * 1.6 + abs(globe.y) * 6.0) * vec2(-fromMiddle.y, fromMiddle.x) * 0.25;
  velocity.y += globe.w * 0.6 * sin(clock * 2.0 + flake.place.w);
  flake.place.xyz += velocity * dt;
  flake.look.w = falling ? min(1.0, flake.look.w + dt * 2.0) : max(0.0, flake.look.w - dt * 2.0);
  const uint cell = cellAt(flake.place.xz);
  const bool gone = cell == kCells || flake.place.z > kFront || flake.place.z < -0.5;
  const float ground = gone ? 0.0 : streetHeight(flake.place.xz) + heights[min(cell, kCells - 1u)];
  const bool landedHere = !gone && flake.place.y <= (onStoop(flake.place.xz) ? stoopHeight(flake.place.z) : ground);
  if (landedHere && falling && !onStoop(flake.place.xz)) atomicAdd(landed[cell], 1u);
  if (gone || landedHere || flake.place.y > snow.rows[5].y + 1.0) {
    const uint salt = uint(clock * 60.0) * 7u;
    flake.place = bornPlace(i, salt, 0.0);
    flake.place.y = snow.rows[5].y + 0.3 * unit24(i + salt);
  }
  // The light the flake catches where it is now, kept in its record for the flake's four corners to share.
  const vec3 light = snowLight(flake.place.xyz, normalize(snow.rows[1].xyz - flake.place.xyz)) * 3.5 + 0.22;
  flake.look.z = uintBitsToFloat(packUnorm4x8(vec4(min(light / 4.0, vec3(1.0)), 0.0)));
  flakes[i] = flake;
}
