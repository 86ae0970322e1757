#version 460
// The terrace baked once for each picture size: the dusk sky with its low sun over the caldera's sea and far
// islands, the tiled floor, the whitewashed wall with its blue door, bougainvillea and the poster, and the low
// parapet with the donkey's lane behind it.
#extension GL_GOOGLE_include_directive : require
#define TAVERNA_BLOCK_BINDING 16
#include "taverna.glsl"
layout(set = 0, binding = 96) uniform texture2D poster;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 duskSky(vec3 d) {
  const float up = clamp(d.y, 0.0, 1.0);
  vec3 sky = mix(vec3(1.0, 0.52, 0.22), vec3(0.9, 0.42, 0.45), smoothstep(0.0, 0.1, up));
  sky = mix(sky, vec3(0.22, 0.2, 0.45), smoothstep(0.08, 0.45, up));
  const float sun = max(dot(d, kToSun), 0.0);
  sky += vec3(1.0, 0.6, 0.3) * (pow(sun, 600.0) * 6.0 + pow(sun, 12.0) * 0.5);
  const vec2 at = d.xz / max(up + 0.04, 0.04);
  const float streak = smoothstep(0.55, 0.85, cellNoise(at * vec2(0.5, 2.2)) * 0.7 + cellNoise(at * 3.0) * 0.3);
  return mix(sky, vec3(1.0, 0.68, 0.5), streak * 0.5 * smoothstep(0.03, 0.15, up) * (1.0 - smoothstep(0.3, 0.6, up)));
}

// Below the horizon: the far islands' dark rim, and the caldera's sea with the sun's glittering road.
vec3 caldera(vec3 d) {
  const float angle = atan(d.x, d.z);
  const float rim = 0.025 + 0.03 * cellNoise(vec2(angle * 9.0, 0.0)) + 0.015 * cellNoise(vec2(angle * 31.0, 3.0));
  if (d.y > -0.02 && d.y < rim - 0.02) return mix(vec3(0.2, 0.12, 0.2), vec3(0.35, 0.2, 0.25), d.y / rim);
  if (d.y >= -0.02) return duskSky(d);
  const vec2 at = d.xz / d.y;
  const float glitter = pow(max(dot(normalize(vec3(d.x, -d.y, d.z)), kToSun), 0.0), 40.0);
  const float waves = cellNoise(at * vec2(3.0, 14.0));
  return mix(vec3(0.08, 0.12, 0.3), vec3(0.3, 0.22, 0.38), smoothstep(-0.3, 0.0, d.y)) +
         vec3(1.0, 0.6, 0.3) * glitter * (0.6 + 1.4 * waves);
}

// The wall's face at (along, height): whitewash, a blue door, bougainvillea spilling over the top, the poster.
vec3 wallFace(float along, float height) {
  vec3 paint = vec3(0.93, 0.9, 0.86) * (0.92 + 0.08 * cellNoise(vec2(along, height) * 6.0));
  if (along > 0.3 && along < 1.3 && height < 2.1 + 0.15 * sqrt(max(0.0, 0.25 - (along - 0.8) * (along - 0.8))))
    paint = vec3(0.1, 0.3, 0.62) * (0.85 + 0.15 * step(0.5, fract(along * 8.0)));
  const float bloom = cellNoise(vec2(along * 3.0, height * 3.0)) - (kWallTop - height) * 0.9;
  if (bloom > 0.05 && height < kWallTop + 0.2) paint = mix(vec3(0.75, 0.1, 0.45), vec3(0.2, 0.4, 0.15), step(0.6, cellHash(floor(vec2(along, height) * 14.0))));
  const vec4 turn = block.rows[91], scale = block.rows[92];
  if (turn.w > 0.5) {
    const vec2 uv = vec2(dot(turn.xyz, vec3(along, height, 1.0)), dot(scale.xyz, vec3(along, height, 1.0)));
    if (all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0))))
      paint = texture(sampler2D(poster, linearClamp), vec2(uv.x, 1.0 - uv.y)).rgb;
  }
  return paint;
}

// The terrace floor's terracotta tiles, their joints whitewashed.
vec3 floorTiles(vec2 at) {
  const vec2 cell = fract(at * 1.6);
  const float joint = step(0.06, cell.x) * step(0.06, cell.y);
  const vec3 tile = vec3(0.72, 0.4, 0.28) * (0.85 + 0.3 * cellHash(floor(at * 1.6)));
  return mix(vec3(0.85, 0.82, 0.78), tile, joint);
}

// The wall's top, a little uneven, with the chimney standing on it.
float wallHeight(float along) {
  if (abs(along - kChimneyAlong) < 0.25) return kChimneyTop;
  return kWallTop + 0.15 * cellNoise(vec2(along * 4.0, 0.0));
}

bool nearer(float t, inout float nearest) {
  if (t <= 0.0 || t >= nearest) return false;
  nearest = t;
  return true;
}

void main() {
  const vec3 ray = tavernaRay(pictureCoordinate, block.rows[0].x);
  float nearest = 1e9;
  vec3 albedo = vec3(0.0), normal = vec3(0.0, 1.0, 0.0);
  bool lit = false;
  // The floor, the terrace's and the lane's.
  if (ray.y < 0.0) {
    const float t = -kEye.y / ray.y;
    const vec3 p = kEye + ray * t;
    if (p.z < 8.6 && nearer(t, nearest)) {
      albedo = p.z < 7.5 ? floorTiles(p.xz) : vec3(0.6, 0.5, 0.42) * (0.8 + 0.2 * cellNoise(p.xz * 5.0));
      normal = vec3(0.0, 1.0, 0.0);
      lit = true;
    }
  }
  // The parapet: its face towards the eye and its top, with a blue coping.
  {
    const float t = (6.9 - kEye.z) / ray.z;
    const vec3 p = kEye + ray * t;
    if (ray.z > 0.0 && p.y >= 0.0 && p.y <= 0.98 && nearer(t, nearest)) {
      albedo = vec3(0.92, 0.89, 0.85) * (0.9 + 0.1 * cellNoise(p.xy * 7.0));
      normal = vec3(0.0, 0.0, -1.0);
      lit = true;
    }
    const float top = (0.98 - kEye.y) / ray.y;
    const vec3 q = kEye + ray * top;
    if (ray.y < 0.0 && q.z >= 6.9 && q.z <= 7.5 && nearer(top, nearest)) {
      albedo = vec3(0.15, 0.35, 0.7);
      normal = vec3(0.0, 1.0, 0.0);
      lit = true;
    }
  }
  // The wall.
  {
    const float facing = dot(ray, kWallNormal);
    if (facing < 0.0) {
      const float t = dot(kWallStart - kEye, kWallNormal) / facing;
      const vec3 p = kEye + ray * t;
      const float along = dot(p - kWallStart, kWallAlong);
      if (along > -3.0 && along < kWallEnd && p.y >= 0.0 && p.y < wallHeight(along) &&
          nearer(t, nearest)) {
        albedo = wallFace(along, p.y);
        normal = kWallNormal;
        lit = true;
      }
    }
  }
  vec3 shade = lit ? albedo * duskLight(normal) : caldera(ray);
  if (lit) shade = mix(shade, vec3(0.9, 0.55, 0.45), 1.0 - exp(-nearest * 0.012));
  colour = vec4(shade, 1.0);
}
