#version 460
// The scenery, baked once for each picture size: the evening sky, far hills and a mown meadow running to the
// cheese, and in front the fortress wall's stone top with its battlement and the cannon's wooden ball rack.
// The second picture keeps each pixel's distance from the eye, so that what flies can hide behind the wall.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define FORTRESS_BLOCK_BINDING 16
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 scenery;
layout(location = 1) out vec4 distance;

// The nearest hit of a ray with an axis-aligned box, with its normal; false when it misses.
bool hitBox(vec3 origin, vec3 ray, vec3 low, vec3 high, inout float nearest, inout vec3 normal) {
  const vec3 inverse = 1.0 / ray;
  const vec3 t0 = (low - origin) * inverse, t1 = (high - origin) * inverse;
  const vec3 enter = min(t0, t1), leave = max(t0, t1);
  const float tIn = max(max(enter.x, enter.y), enter.z), tOut = min(min(leave.x, leave.y), leave.z);
  if (tIn > tOut || tIn <= 0.0 || tIn >= nearest) return false;
  nearest = tIn;
  normal = -sign(ray) * step(enter.yzx, enter.xyz) * step(enter.zxy, enter.xyz);
  return true;
}

vec3 stone(vec3 p, vec3 n) {
  const vec2 face = abs(n.y) > 0.5 ? p.xz : (abs(n.x) > 0.5 ? p.zy : p.xy);
  const vec2 brick = face / vec2(2.2, 1.1);
  const vec2 cell = vec2(brick.x + 0.5 * floor(brick.y), brick.y);
  const vec2 edge = abs(fract(cell) - 0.5);
  const float mortar = smoothstep(0.46, 0.49, max(edge.x, edge.y * 1.6));
  const float tone = cellHash(floor(cell)) * 0.25 + cellNoise(face * 3.0) * 0.15;
  const vec3 colour = mix(vec3(0.55, 0.5, 0.44), vec3(0.68, 0.6, 0.5), tone) * (1.0 - 0.45 * mortar);
  return colour * (0.35 + 0.8 * max(dot(n, kToSun), 0.0));
}

void main() {
  const float aspect = block.head.x;
  const vec3 ray = fortressRay(pictureCoordinate, aspect);
  vec3 colour = fortressSky(ray);
  float nearest = 1e5;
  const float azimuth = atan(ray.x, ray.z);
  const float hills = 0.018 + 0.03 * cellNoise(vec2(azimuth * 6.0, 1.0)) + 0.01 * cellNoise(vec2(azimuth * 25.0, 2.0));
  if (ray.y < hills && ray.y > -0.02) colour = mix(vec3(0.35, 0.25, 0.4), colour, smoothstep(0.0, hills, ray.y) * 0.6);
  if (ray.y < 0.0) {
    const float t = -kEye.y / ray.y;
    const vec3 p = kEye + ray * t;
    const float mown = 0.5 + 0.5 * sin(p.x * 0.25);
    vec3 grass = mix(vec3(0.06, 0.14, 0.03), vec3(0.14, 0.22, 0.04), mown * 0.6 + 0.4 * cellNoise(p.xz * 0.2));
    grass *= vec3(1.3, 1.05, 0.8);
    const float haze = 1.0 - exp(-t * 0.0012);
    colour = mix(grass, vec3(0.95, 0.62, 0.42), haze);
    nearest = t;
  }
  vec3 normal = vec3(0.0);
  bool wall = hitBox(kEye, ray, vec3(-60.0, 0.0, -40.0), vec3(60.0, kWallTop, kWallFront), nearest, normal);
  [[dont_unroll]] for (int m = -8; m <= 8; ++m) {
    if (m == 0) continue;  // the embrasure the cannon fires through
    const float x = float(m) * 7.0;
    wall = hitBox(kEye, ray, vec3(x - 2.0, kWallTop, kWallFront - 1.2), vec3(x + 2.0, kWallTop + 1.8, kWallFront),
                  nearest, normal) || wall;
  }
  const bool shelf = hitBox(kEye, ray, vec3(2.15, kWallTop, 3.8), vec3(6.45, kWallTop + 0.25, 5.2), nearest, normal);
  if (shelf) {
    const vec3 p = kEye + ray * nearest;
    colour = vec3(0.42, 0.26, 0.12) * (0.8 + 0.2 * sin(p.x * 20.0)) * (0.4 + 0.8 * max(dot(normal, kToSun), 0.0));
  } else if (wall) {
    colour = stone(kEye + ray * nearest, normal);
  }
  scenery = vec4(colour, 1.0);
  distance = vec4(nearest, wall || shelf ? 1.0 : 0.0, 0.0, 1.0);
}
