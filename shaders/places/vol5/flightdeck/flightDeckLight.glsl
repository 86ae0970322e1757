// The Flight Deck's light, shared by its trace and its plate light: the pass's header, a random stream a pixel,
// the moon through the windscreen and the panel's dim flood lamp on whatever a line meets, and the night outside
// where a line leaves.
#include "flightDeckScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DeckPass { float header[32]; } deckPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

void deckSeed(uint salt) { tracedSeed(deckPass.header[1], deckPass.header[3], salt); }

vec3 deckLampsOn(vec3 at, vec3 normal, vec3 albedo) {
  vec3 light = vec3(0.0);
  const vec3 toMoon = normalize(kMoon + (vec3(tracedRandom(), tracedRandom(), tracedRandom()) - 0.5) * 0.01);
  const float moonCosine = dot(normal, toMoon);
  if (moonCosine > 0.0 && fdMeet(at + normal * 1e-3, toMoon, kNoHit).t >= kNoHit) light += kMoonLight * moonCosine;
  const vec3 toFlood = kFlood - at;
  const float distance = length(toFlood);
  const float floodCosine = dot(normal, toFlood / distance);
  if (floodCosine > 0.0 && fdMeet(at + normal * 1e-3, toFlood / distance, distance).t >= distance) {
    light += kFloodLight * floodCosine / max(distance * distance, 0.02);
  }
  return light * albedo;
}

vec3 deckRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = fdTrace(origin, way);
    if (hit.t >= kNoHit) {
      light += through * fdOutside(way, bounce == 0);
      break;
    }
    const vec3 at = origin + way * hit.t;
    light += through * deckLampsOn(at, hit.normal, hit.albedo);
    through *= hit.albedo;
    origin = at + hit.normal * 1e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

vec2 deckPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(deckPass.header[6], deckPass.header[7]), jittered);
}

float deckAspect() { return max(deckPass.header[0], 1e-3); }
