#version 460
// The plates: instance i draws piece i / 16 of slot i % 16. Piece 0 is the whole plate in flight (and on its
// rebound off the wall); the other pieces are its shards, scattered from where it broke and lying on the floor
// for a few seconds before they fade.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 0
#include "taverna.glsl"
#include "lowbias32.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec4 look;  // variety, shard (0 whole), fade, spin

vec3 flightAt(uint slot, float c) {
  const vec4 landing = block.rows[1 + slot], flight = block.rows[17 + slot], origin = block.rows[33 + slot];
  if (c <= flight.x || origin.w < 0.5) {
    const float g = c / flight.x;
    return mix(origin.xyz, landing.xyz, g) + vec3(0.0, 4.0 * flight.w * g * (1.0 - g), 0.0);
  }
  const vec3 v = (landing.xyz - origin.xyz) / flight.x;
  const float s = dot(v, kWallNormal);
  const vec3 velocity = 0.85 * (v - kWallNormal * s) - 0.35 * s * kWallNormal + vec3(0.0, 2.4, 0.0);
  const float after = c - flight.x;
  return landing.xyz + vec3(0.01684504, 0.0, -0.0248242728) + velocity * after - vec3(0.0, after * after, 0.0);
}

void hide() {
  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
  look = vec4(0.0);
}

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const uint slot = uint(gl_InstanceIndex) % 16u, piece = uint(gl_InstanceIndex) / 16u;
  const vec4 landing = block.rows[1 + slot], flight = block.rows[17 + slot], second = block.rows[49 + slot];
  const float c = block.rows[0].y - landing.w;
  const float broke = second.w >= 0.0 ? second.w : flight.x;
  const float aspect = block.rows[0].x;
  if (landing.w < 0.0 || c < 0.0 || c > broke + 5.0) {
    hide();
    return;
  }
  const float variety = flight.z;
  if (piece == 0u) {
    if (c >= broke) {
      hide();
      return;
    }
    gl_Position = tavernaSprite(flightAt(slot, c), corner, vec2(0.16), aspect);
    look = vec4(variety, 0.0, 1.0, c * (6.0 + flight.y * 4.0));
    return;
  }
  const vec3 at = second.w >= 0.0 ? second.xyz : landing.xyz;
  const uint k = slot * 977u + piece * 131u + uint(variety);
  const vec3 scatter = vec3(unit24(k), unit24(k + 1u), unit24(k + 2u)) * 2.0 - 1.0;
  const float after = c - broke;
  if (after < 0.0) {
    hide();
    return;
  }
  // Thrown off the wall towards the eye, falling to the floor and resting there.
  const vec3 velocity = (-kWallNormal * (1.0 + unit24(k + 3u)) + scatter * vec3(1.4, 0.8, 1.4)) * (0.8 + flight.y * 0.4) +
                        vec3(0.0, 1.5, 0.0);
  const float land = (velocity.y + sqrt(velocity.y * velocity.y + 4.0 * 4.9 * max(at.y, 0.0))) / 9.8;
  const float flying = min(after, land);
  vec3 p = at + velocity * flying - vec3(0.0, 4.9 * flying * flying, 0.0);
  p.y = max(p.y, 0.01);
  const float size = 0.03 + 0.05 * unit24(k + 4u);
  gl_Position = tavernaSprite(p, corner, vec2(size), aspect);
  look = vec4(variety, float(piece), 1.0 - smoothstep(3.5, 5.0, after), flying * 15.0 * scatter.x);
}
