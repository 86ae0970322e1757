#version 460
// Every kept mesh of the meadow, lit by the afternoon sun and the sky: ground, grass, stems, petals and the
// butterflies. The point's place in the world comes back from its depth (0.02 over the distance along the
// view), so the meshes need carry only their triangles' surfaces. Near the reach the meadow fades into the same
// distant meadow the backdrop paints beyond it.
#extension GL_GOOGLE_include_directive : require
#define CHECKMEAD_BLOCK_BINDING 16
#include "checkmeadShared.glsl"
#include "checkmeadView.glsl"

layout(location = 0) flat in uvec4 surface;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 freshness;

const uint kGround = 0u, kGrass = 1u, kStem = 2u, kPetal = 3u, kHeart = 4u, kWing = 5u, kBody = 6u, kDab = 7u;

vec3 octahedralNormal(uint packed) {
  const vec2 e = unpackSnorm2x16(packed);
  vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));
  if (n.z < 0.0) n.xy = (1.0 - abs(n.yx)) * sign(n.xy);
  return normalize(n);
}

void main() {
  const vec3 eye = meadow.eyeNear.xyz;
  const vec3 ray = viewRay(gl_FragCoord.xy);
  const float along = meadow.eyeNear.w / max(gl_FragCoord.z, 1e-7);
  const vec3 world = eye + along * ray;
  const vec3 dir = normalize(ray);
  const float distance = along * length(ray);
  const uint kind = surface.w & 0xffu;
  const vec2 rg = unpackHalf2x16(surface.y);
  const vec2 ba = unpackHalf2x16(surface.z);
  vec3 albedo = vec3(rg, ba.x);
  const float translucency = ba.y;
  const vec3 normal = octahedralNormal(surface.x);
  const float level = meadowLevel(distance);

  float occlusion = 1.0;
  if (kind == kGround) {
    const float n = valueNoise(vec3(world.xz * 6.0, 2.0));
    const vec3 soil = mix(meadow.chart[0].rgb * 0.35, meadow.chart[3].rgb * 0.55, n);
    albedo = mix(soil, distantMeadow(world.xz, distance), smoothstep(0.2, 1.6, level));
    occlusion = mix(0.35, 0.85, smoothstep(0.0, 1.6, level));
  } else if (kind == kGrass || kind == kStem || kind == kDab) {
    occlusion = mix(0.3, 1.0, smoothstep(0.0, 0.35, world.y));
    albedo *= mix(0.55, 1.0, smoothstep(0.0, 0.25, world.y));
  }
  vec3 shade = lit(albedo, normal, -dir, translucency, occlusion);
  if (kind == kPetal || kind == kWing) {
    const vec3 h = normalize(meadow.sunStrength.xyz - dir);
    shade += kSunColour * 0.12 * pow(max(abs(dot(normal, h)), 0.0), 24.0);
  }
  shade = hazed(shade, dir, distance);
  const float across = length(world.xz - eye.xz);
  const float edge = smoothstep(0.78 * meadow.reachDetail.x, meadow.reachDetail.x, across);
  if (edge > 0.0) {
    const vec3 beyond = hazed(lit(distantMeadow(world.xz, distance), vec3(0, 1, 0), -dir, 0.0, 0.8), dir, distance);
    shade = mix(shade, beyond, edge);
  }
  colour = vec4(shade, 1.0);
  const float moved = pixelsMoved(world);
  // The stretch keeps nothing of a moving point's last picture: stalks sway and the walk goes on, and a
  // picture blended over frames without following them would leave ghosts.
  const float least = kind >= kWing && kind != kDab ? 1.0 : 0.9;
  freshness = vec2(moved, clamp(least + moved, least, 1.0));
}
