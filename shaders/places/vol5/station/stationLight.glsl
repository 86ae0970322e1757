// The Filling Station's light, shared by its trace and its plate light: the pass's header, a random stream a
// pixel, the sodium lamp and the canopy's lamp on whatever a line meets, the blue sky, and the wet forecourt
// turning some of the light back like a dark mirror.
#include "stationScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer StationPass { float header[32]; } stationPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

void stSeed(uint salt) { tracedSeed(stationPass.header[1], stationPass.header[3], salt); }

vec3 stPointOn(vec3 at, vec3 normal, vec3 lamp, vec3 strength) {
  const vec3 to = lamp - at;
  const float distance = length(to);
  const float cosine = dot(normal, to / distance);
  // Only what stands between the point and the lamp matters: the trace looks no farther.
  const float clear = distance - 0.25;
  if (cosine <= 0.0 || stTraceWithin(at + normal * 1e-3, to / distance, clear).t < clear) return vec3(0.0);
  return strength * cosine / max(distance * distance, 0.1) * 6.0;
}

vec3 stLampsOn(vec3 at, vec3 normal, vec3 albedo) {
  const vec3 jitter = (vec3(tracedRandom(), tracedRandom(), tracedRandom()) - 0.5) * 0.3;
  return albedo * (stPointOn(at, normal, kLamp + jitter, kLampLight) + stPointOn(at, normal, kCanopyLamp + jitter,
                                                                                     kCanopyLight));
}

// A surface's normal tilted at random by up to about `roughness` radians, as a rough surface's facets are.
vec3 stRoughened(vec3 normal, float roughness) {
  if (roughness <= 0.0) return normal;
  const float a = 2.0 * PI * tracedRandom(), r = roughness * sqrt(tracedRandom());
  return normalize(normal + vec3(cos(a) * r, 0.0, sin(a) * r));
}

vec3 stRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = stTrace(origin, way);
    if (hit.t >= kNoHit) {
      light += through * stSky(way);
      break;
    }
    const vec3 at = origin + way * hit.t;
    light += through * stGlow(hit);
    if (hit.kind == 7.0) break;
    // The wet forecourt and the glass globes turn part of the light like mirrors: the puddles sharply, the
    // rough wet asphalt between them in a blur.
    const float wetness = hit.kind == 1.0 ? stWetness(at.xz) : 0.0;
    const float sheen = hit.kind == 1.0 ? stSheen(at.xz, wetness, way.y) : hit.kind == 6.0 ? 0.5 : 0.0;
    if (sheen > 0.0 && tracedRandom() < sheen) {
      origin = at + hit.normal * 1e-3;
      way = reflect(way, stRoughened(hit.normal, hit.kind == 1.0 ? 0.09 * (1.0 - wetness) : 0.0));
      if (way.y < 0.0 && hit.kind == 1.0) way.y = -way.y;
      continue;
    }
    const vec3 albedo = hit.kind == 1.0 ? stGroundColour(at.xz, wetness) : hit.albedo;
    light += through * stLampsOn(at, hit.normal, albedo);
    through *= albedo;
    origin = at + hit.normal * 1e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

vec2 stPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(stationPass.header[6], stationPass.header[7]), jittered);
}

float stAspect() { return max(stationPass.header[0], 1e-3); }
