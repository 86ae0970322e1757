// The station hall as its traced passes see it: the pass's header and the eye's record, the way through a pixel,
// what each material looks like, and the light of the four hanging lamps gathered on the surfaces. The hall itself
// is a tree of triangles traced in software (triangleTree.glsl), each triangle tagged with its material.
const float kFar = 1.0e4;

layout(std430, set = 0, binding = 16) readonly buffer DeparturePass { float header[32]; vec4 eyeAt; vec4 eyeLook; }
departurePass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "departureLooks.glsl"
#include "tracedStream.glsl"
#include "triangleTree.glsl"
#include "departureEye.glsl"

float departureAspect() { return max(departurePass.header[0], 1e-3); }

vec2 departurePixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(departurePass.header[6], departurePass.header[7]), jittered);
}

// The eye's line through a point of the picture (0..1 across, 0..1 down).
vec3 departureEyeWay(vec2 point) {
  return departureWayThrough(departurePass.eyeAt.xyz, departurePass.eyeLook.xyz, departurePass.eyeLook.w,
                             departureAspect(), point);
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
