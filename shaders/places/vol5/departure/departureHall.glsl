// The station hall as its traced passes see it: the pass's header and the eye's record, the way through a pixel,
// what each material looks like, and the light of the four hanging lamps gathered on the surfaces. The hall itself
// is a tree of triangles traced in software (triangleTree.glsl), each triangle tagged with its material.
const float PI = 3.14159265;
const float kFar = 1.0e4;

layout(std430, set = 0, binding = 16) readonly buffer DeparturePass { float header[32]; vec4 eyeAt; vec4 eyeLook; }
departurePass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"
#include "triangleTree.glsl"
#include "departureEye.glsl"

// Material numbers, as the hall is built.
const uint kFloor = 0u, kStone = 1u, kDado = 2u, kVault = 3u, kIron = 4u, kNightGlass = 5u, kPolishedWood = 6u;
const uint kBrass = 7u, kLampGlow = 8u, kUpperWall = 9u, kBoardFace = 10u, kBoardSurround = 11u, kWood = 12u;
const uint kTicketFrame = 13u, kTicketGlass = 14u, kClockPanel = 15u, kPilaster = 16u;

// The lamps: stacked glowing drums under each fixture, taken as a ball for the light they give.
const int kLamps = 4;
const float kLampRadius = 0.6;
const vec3 kLampLight = vec3(1.0, 0.72, 0.4) * 70.0;
vec3 lampCentre(int i) { return vec3(0.0, 15.0, 12.0 * float(i + 1)); }

struct Look {
  vec3 albedo;
  vec3 glow;
  float shine;  // the share turned like a mirror when met head on
};

float departureAspect() { return max(departurePass.header[0], 1e-3); }

vec2 departurePixelPoint(bool jittered) {
  const vec2 size = vec2(departurePass.header[6], departurePass.header[7]);
  const vec2 offset = jittered ? vec2(tracedRandom(), tracedRandom()) : vec2(0.5);
  return (floor(gl_FragCoord.xy) + offset) / size;
}

// The eye's line through a point of the picture (0..1 across, 0..1 down).
vec3 departureEyeWay(vec2 point) {
  return departureWayThrough(departurePass.eyeAt.xyz, departurePass.eyeLook.xyz, departurePass.eyeLook.w,
                             departureAspect(), point);
}

float cellHash(vec2 cell) { return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453); }

Look hallLook(uint material, vec3 at) {
  if (material == kFloor) {
    // Terrazzo in large squares, a darker border along the walls, flecks in the stone.
    const vec2 tile = floor(at.xz / 1.5);
    const float checker = mod(tile.x + tile.y, 2.0);
    const float fleck = step(0.93, cellHash(floor(at.xz * 40.0)));
    vec3 stone = mix(vec3(0.46, 0.42, 0.36), vec3(0.30, 0.27, 0.24), checker) + fleck * 0.08;
    if (abs(at.x) > 12.5) stone = vec3(0.16, 0.2, 0.17);
    return Look(stone, vec3(0.0), 0.12);
  }
  if (material == kStone || material == kUpperWall || material == kPilaster) {
    const float course = step(0.96, fract(at.y / 0.75)) * 0.12;
    return Look(vec3(0.62, 0.56, 0.45) - course, vec3(0.0), 0.0);
  }
  if (material == kDado) return Look(vec3(0.07, 0.16, 0.12), vec3(0.0), 0.22);
  if (material == kVault) {
    const float coffer = step(0.9, fract(at.z / 1.5)) * 0.1;
    return Look(vec3(0.66, 0.6, 0.5) - coffer, vec3(0.0), 0.0);
  }
  if (material == kIron) return Look(vec3(0.07, 0.075, 0.08), vec3(0.0), 0.05);
  if (material == kNightGlass) return Look(vec3(0.02), vec3(0.012, 0.02, 0.05), 0.3);
  if (material == kPolishedWood) return Look(vec3(0.26, 0.12, 0.05), vec3(0.0), 0.15);
  if (material == kBrass) return Look(vec3(0.62, 0.44, 0.18), vec3(0.0), 0.45);
  if (material == kLampGlow) return Look(vec3(0.9), kLampLight, 0.0);
  if (material == kBoardFace) return Look(vec3(0.03), vec3(0.05, 0.04, 0.02), 0.1);
  if (material == kBoardSurround) return Look(vec3(0.22, 0.16, 0.08), vec3(0.0), 0.3);
  if (material == kWood || material == kTicketFrame) return Look(vec3(0.3, 0.16, 0.07), vec3(0.0), 0.04);
  if (material == kTicketGlass) return Look(vec3(0.1), vec3(0.8, 0.58, 0.3), 0.1);
  if (material == kClockPanel) return Look(vec3(0.8), vec3(1.6, 1.45, 1.1), 0.0);
  // The cloth, paper, luggage and people about the hall: muted, each its own tint.
  const float h = cellHash(vec2(float(material), 7.0));
  return Look(vec3(0.25 + 0.3 * h, 0.2 + 0.2 * fract(h * 7.0), 0.15 + 0.25 * fract(h * 13.0)), vec3(0.0), 0.0);
}

// The light of one lamp, chosen at random, reaching a surface: a way sampled in the cone the lamp fills, and the
// lamp seen along it unless something else stands between.
vec3 lampLightOn(vec3 at, vec3 normal) {
  const int lamp = min(int(tracedRandom() * float(kLamps)), kLamps - 1);
  const vec3 toLamp = lampCentre(lamp) - at;
  const float distance = length(toLamp);
  if (distance <= kLampRadius) return vec3(0.0);
  const vec3 axis = toLamp / distance;
  const float cosMost = sqrt(1.0 - kLampRadius * kLampRadius / (distance * distance));
  const float cosTheta = 1.0 - tracedRandom() * (1.0 - cosMost);
  const float sinTheta = sqrt(max(0.0, 1.0 - cosTheta * cosTheta));
  const float a = 2.0 * PI * tracedRandom();
  const vec3 side = normalize(abs(axis.x) < 0.5 ? cross(axis, vec3(1, 0, 0)) : cross(axis, vec3(0, 1, 0)));
  const vec3 way = side * cos(a) * sinTheta + cross(axis, side) * sin(a) * sinTheta + axis * cosTheta;
  const float facing = dot(normal, way);
  if (facing <= 0.0) return vec3(0.0);
  TreeHit hit;
  if (treeTrace(at + normal * 2e-3, way, distance - 0.15, hit) && hit.tagA != kLampGlow) return vec3(0.0);
  return kLampLight * float(kLamps) * 2.0 * (1.0 - cosMost) * facing;
}

// What a pixel's line meets first: false for nothing.
bool hallMeets(vec3 origin, vec3 way, out TreeHit hit, out vec3 normal) {
  if (!treeTrace(origin, way, kFar, hit)) {
    normal = vec3(0.0, 1.0, 0.0);
    return false;
  }
  normal = treeNormal(hit);
  if (dot(normal, way) > 0.0) normal = -normal;
  return true;
}

// The light coming back along a line: each surface's glow, the lamps' light sampled at every diffuse surface (so
// their drums count only where a line meets them head on or through a mirror turn), polished stone and brass
// turning part of the line, and the dark of the night beyond the glass.
vec3 hallRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  bool glowSeen = true;
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    TreeHit hit;
    vec3 normal;
    if (!hallMeets(origin, way, hit, normal)) {
      light += through * vec3(0.004, 0.006, 0.012);
      break;
    }
    const vec3 at = origin + way * hit.t;
    const Look look = hallLook(hit.tagA, at);
    if (glowSeen || hit.tagA != kLampGlow) light += through * look.glow;
    const float turn = look.shine + (1.0 - look.shine) * pow(1.0 - abs(dot(way, normal)), 5.0) * step(0.01, look.shine);
    origin = at + normal * 2e-3;
    if (tracedRandom() < turn) {
      way = reflect(way, normal);
      glowSeen = true;
      continue;
    }
    light += through * look.albedo / PI * lampLightOn(at, normal);
    through *= look.albedo;
    way = tracedCosineWay(normal);
    glowSeen = false;
  }
  return light;
}
