#version 460
// The frame: the baked scenery, the slice of cheese standing on the meadow with its holes, and the bronze
// cannon on its wheeled carriage in the wall's embrasure, turning, recoiling and knocked back by a lob.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define FORTRESS_BLOCK_BINDING 16
#include "fortress.glsl"
#include "fortressBlock.glsl"
#include "fortressCheese.glsl"
layout(set = 0, binding = 96) uniform texture2D scenery;
layout(set = 0, binding = 97) uniform texture2D distances;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The nearest hit of a ray with a capsule from a to b of radius r; -1 when it misses.
float hitCapsule(vec3 origin, vec3 ray, vec3 a, vec3 b, float r) {
  const vec3 ba = b - a, oa = origin - a;
  const float baba = dot(ba, ba), bard = dot(ba, ray), baoa = dot(ba, oa), rdoa = dot(ray, oa), oaoa = dot(oa, oa);
  const float qa = baba - bard * bard, qb = baba * rdoa - baoa * bard, qc = baba * oaoa - baoa * baoa - r * r * baba;
  float h = qb * qb - qa * qc;
  if (h >= 0.0) {
    const float t = (-qb - sqrt(h)) / qa;
    const float y = baoa + t * bard;
    if (y > 0.0 && y < baba) return t;
    const vec3 oc = y <= 0.0 ? oa : origin - b;
    const float bc = dot(ray, oc), cc = dot(oc, oc) - r * r;
    h = bc * bc - cc;
    if (h > 0.0) return -bc - sqrt(h);
  }
  return -1.0;
}

vec3 capsuleNormal(vec3 p, vec3 a, vec3 b) {
  const vec3 ba = b - a;
  const float h = clamp(dot(p - a, ba) / dot(ba, ba), 0.0, 1.0);
  return normalize(p - (a + h * ba));
}

vec3 metal(vec3 n, vec3 ray, vec3 base) {
  const float diffuse = max(dot(n, kToSun), 0.0);
  const float shine = pow(max(dot(reflect(ray, n), kToSun), 0.0), 30.0);
  const vec3 sky = fortressSky(reflect(ray, n)) * 0.12;
  return base * (0.25 + 0.9 * diffuse) + sky + vec3(1.0, 0.8, 0.6) * shine;
}

// The wheels, discs across x on either side of the carriage.
float hitWheel(vec3 ray, float side, out vec3 at) {
  const float x = side * 1.35;
  const float t = (x - kEye.x) / ray.x;
  at = kEye + ray * t;
  const vec2 q = at.zy - vec2(kPivot.z, kWallTop + 1.05);
  return t > 0.0 && length(q) < 1.05 ? t : -1.0;
}

void main() {
  const float aspect = block.head.x;
  const float time = block.head.y;
  const vec3 ray = fortressRay(pictureCoordinate, aspect);
  vec3 seen = texture(sampler2D(scenery, linearClamp), pictureCoordinate).rgb;
  float nearest = texture(sampler2D(distances, linearClamp), pictureCoordinate).r;
  const vec3 offset = block.cheese.xyz;
  const float tFace = (kFace + offset.z - kEye.z) / ray.z;
  if (tFace > 0.0 && tFace < nearest) {
    const vec3 p = kEye + ray * tFace;
    const vec2 face = vec2(p.x - offset.x, p.y - 26.0 - offset.y);
    const vec2 q = abs(face) - (kCheeseHalf - 3.0);
    if (length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) < 3.0) {
      seen = cheeseFace(face, time);
      nearest = tFace;
    }
  }
  const vec3 direction = barrelDirection();
  const vec3 pivot = barrelPivot();
  const vec3 breech = pivot - direction * 1.5, muzzle = pivot + direction * 2.8;
  const float tBarrel = hitCapsule(kEye, ray, breech, muzzle, 0.5);
  if (tBarrel > 0.0 && tBarrel < nearest) {
    const vec3 p = kEye + ray * tBarrel;
    const float along = dot(p - pivot, direction);
    const float band = smoothstep(0.04, 0.0, abs(along - 2.45)) + smoothstep(0.04, 0.0, abs(along + 0.6));
    const float soot = smoothstep(2.0, 2.8, along) * 0.6;
    seen = metal(capsuleNormal(p, breech, muzzle), ray, vec3(0.16, 0.11, 0.06) * (1.0 + 0.8 * band) * (1.0 - soot));
    if (along > 2.75) seen = mix(seen, vec3(0.02), smoothstep(0.3, 0.2, length(p - muzzle - direction * dot(p - muzzle, direction))));
    nearest = tBarrel;
  }
  [[dont_unroll]] for (int side = -1; side <= 1; side += 2) {
    vec3 at;
    const float tWheel = hitWheel(ray, float(side), at);
    if (tWheel > 0.0 && tWheel < nearest) {
      const vec2 q = at.zy - vec2(kPivot.z, kWallTop + 1.05);
      const float r = length(q);
      const float spokes = 1.0 - smoothstep(0.05, 0.09, abs(sin(atan(q.y, q.x) * 4.0 + block.cannon.x * 3.0)) * r);
      const float rim = smoothstep(0.8, 0.85, r);
      const float hub = 1.0 - smoothstep(0.2, 0.25, r);
      const float wood = max(max(spokes, rim), hub);
      if (wood > 0.5) {
        seen = vec3(0.4, 0.24, 0.1) * (0.5 + 0.5 * max(dot(vec3(float(side), 0.0, 0.0), kToSun), 0.2)) * (rim > 0.5 ? 0.7 : 1.0);
        nearest = tWheel;
      }
    }
  }
  colour = vec4(seen, 1.0);
}
