#version 460
// What the Stilton lobs back: a lump of blue-veined cheese made of 640 crumbs tumbling along its arc, and 251
// crumbs trailing after it. A lob not in the air draws nothing.
#extension GL_GOOGLE_include_directive : require
#define FORTRESS_BLOCK_BINDING 0
#include "fortress.glsl"
#include "fortressBlock.glsl"
layout(location = 0) out vec2 corner;
layout(location = 1) out vec3 paint;

const int kCrumbs = 891;
const int kLump = 640;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  corner = corners[gl_VertexIndex % 6];
  const int lob = gl_InstanceIndex / kCrumbs, crumb = gl_InstanceIndex % kCrumbs;
  const vec4 launch = block.lobLaunch[lob], velocity = block.lobVelocity[lob];
  float t = block.head.y - launch.w;
  const float seed = float(crumb) * 1.618;
  if (crumb >= kLump) t -= 0.02 * float(crumb - kLump) * 0.15;
  if (launch.w < 0.0 || t < 0.0 || t > velocity.w) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    paint = vec3(0.0);
    return;
  }
  vec3 at = flight(launch, velocity, t);
  float size = 0.22;
  if (crumb < kLump) {
    // Points over a lumpy ball, turned as it tumbles.
    const float z = 1.0 - 2.0 * fract(seed * 0.6180339);
    const float a = float(crumb) * 2.39996 + t * 4.0;
    const float s = sqrt(1.0 - z * z);
    at += vec3(s * cos(a), z, s * sin(a)) * (1.1 + 0.25 * cellHash(vec2(seed, 1.0)));
  } else {
    at += (vec3(cellHash(vec2(seed, 2.0)), cellHash(vec2(seed, 3.0)), cellHash(vec2(seed, 4.0))) - 0.5) * 1.6;
    size = 0.12;
  }
  const vec4 clip = fortressClip(at, block.head.x);
  gl_Position = clip + vec4(corner * size * kFocal * vec2(1.0 / block.head.x, 1.0), 0.0, 0.0);
  const float vein = cellHash(vec2(seed, 5.0));
  paint = vein > 0.82 ? vec3(0.25, 0.35, 0.45) : mix(vec3(0.95, 0.9, 0.75), vec3(0.85, 0.78, 0.6), vein);
}
