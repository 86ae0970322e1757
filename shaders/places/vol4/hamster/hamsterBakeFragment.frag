#version 460
// The bedroom baked for a picture size: behind the hamsters everything but the front of the cage, and in front
// the tray's front lip and the front wire, with their coverage, to be laid over the live things.
#extension GL_GOOGLE_include_directive : require
#include "hamsterBedroom.glsl"

layout(std430, set = 0, binding = 16) readonly buffer Bake { vec4 picture; } bake;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 back;
layout(location = 1) out vec4 front;

// The nearest of the still surfaces behind the front of the cage along the ray.
vec3 behind(vec3 ray) {
  const vec2 floorAt = onLevel(ray, kBedding);
  if (abs(floorAt.x) < kCageHalf.x - 0.004 && abs(floorAt.y) < kCageHalf.y - 0.004) return beddingColour(floorAt);
  const vec2 rimAt = onLevel(ray, kTrayTop);
  if (abs(rimAt.x) < kCageHalf.x && abs(rimAt.y) < kCageHalf.y) {
    // Above the tray but beyond the bedding: the inside of its back or sides.
    return trayColour(vec3(rimAt.x, kTrayTop, rimAt.y), vec3(0.0, 0.0, -1.0)) * 0.7;
  }
  vec3 colour;
  const vec2 deskAt = onLevel(ray, kDesk);
  if (deskAt.y < kWall && deskAt.y > -1.0) {
    colour = deskColour(deskAt);
  } else {
    colour = wallColour(onUpright(ray, kWall));
  }
  // The cage's back and sides, and the water bottle hung on the back.
  const vec2 backAt = onUpright(ray, kCageHalf.y);
  if (abs(backAt.x) < kCageHalf.x && backAt.y > kDesk && backAt.y < kCageTop) {
    if (backAt.y < kTrayTop) return trayColour(vec3(backAt, kCageHalf.y), vec3(0.0, 0.0, -1.0));
    // The bottle: a pale blue plastic tube half full of water, its metal spout reaching down to the bedding.
    const vec2 bottle = backAt - vec2(0.12, 0.17);
    if (abs(bottle.x) < 0.014 && abs(bottle.y) < 0.06) {
      const float round = 1.0 - pow(abs(bottle.x) / 0.014, 2.0);
      const vec3 plastic = mix(vec3(0.55, 0.7, 0.85), vec3(0.3, 0.5, 0.8), step(bottle.y, 0.0));
      return plastic * (0.5 + 0.6 * round) * lightAt(vec3(backAt, 0.16), vec3(0.0, 0.0, -1.0)) + vec3(0.25) * smoothstep(0.6, 0.95, round) * 0.3;
    }
    if (abs(backAt.x - 0.12) < 0.0025 && backAt.y > 0.07 && backAt.y < 0.11) return vec3(0.5, 0.52, 0.55) * lightAt(vec3(backAt, 0.16), vec3(0.0, 0.0, -1.0));
    colour = mix(colour, wireColour(vec3(backAt, kCageHalf.y)), bars(backAt.x, backAt.y));
  }
  for (int side = -1; side <= 1; side += 2) {
    const float t = (float(side) * kCageHalf.x - kEye.x) / ray.x;
    const vec3 p = kEye + ray * t;
    if (t > 0.0 && abs(p.z) < kCageHalf.y && p.y > kTrayTop && p.y < kCageTop) {
      colour = mix(colour, wireColour(p), bars(p.z, p.y) * 0.9);
    }
  }
  // The wheel's stand, behind where the wheel turns.
  const vec2 standAt = onUpright(ray, 0.04);
  if (abs(standAt.x + 0.12) < 0.005 && standAt.y > kBedding && standAt.y < 0.158) {
    colour = vec3(0.3, 0.32, 0.36) * lightAt(vec3(standAt, 0.04), vec3(-1.0, 0.0, 0.0));
  }
  return colour;
}

void main() {
  const float aspect = max(bake.picture.x, 0.1);
  const vec3 ray = hamsterRay(pictureCoordinate, aspect);
  back = vec4(behind(ray), 1.0);
  const vec2 frontAt = onUpright(ray, -kCageHalf.y);
  vec4 layer = vec4(0.0);
  if (abs(frontAt.x) < kCageHalf.x && frontAt.y > kDesk && frontAt.y < kCageTop) {
    if (frontAt.y < kTrayTop) {
      const float lip = smoothstep(kTrayTop - 0.003, kTrayTop, frontAt.y);
      const vec3 tray = trayColour(vec3(frontAt, -kCageHalf.y), vec3(0.0, 0.0, -1.0)) + vec3(0.25) * lip;
      layer = vec4(tray, 1.0);
    } else {
      // The roof's edge and the front wire, slightly out of focus this near.
      const float wire = bars(frontAt.x, frontAt.y) * 0.9;
      layer = vec4(wireColour(vec3(frontAt, -kCageHalf.y)) * wire, wire);
    }
  }
  // Over the cage's top, the roof's wire seen from above it.
  const vec2 roofAt = onLevel(ray, kCageTop);
  if (layer.a == 0.0 && abs(roofAt.x) < kCageHalf.x && abs(roofAt.y) < kCageHalf.y) {
    const float wire = bars(roofAt.x, kCageTop + 1.0) * 0.6;
    layer = vec4(wireColour(vec3(roofAt.x, kCageTop, roofAt.y)) * wire, wire);
  }
  front = layer;
}
