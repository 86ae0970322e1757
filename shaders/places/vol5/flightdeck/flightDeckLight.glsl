// The Flight Deck's light, shared by its trace and its plate light: the pass's header, a random stream a pixel,
// the moon through the windscreen and the panel's dim flood lamp on whatever a line meets, and the night outside
// where a line leaves.
#include "flightDeckScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DeckPass { float header[32]; } deckPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

uint deckState;
float deckRandom() {
  deckState = fdHashU(deckState + 0x9e3779b9u);
  return float(deckState >> 8) / 16777216.0;
}
void deckSeed(uint salt) {
  deckState = fdHashU(uint(gl_FragCoord.x) * 73856093u ^ uint(gl_FragCoord.y) * 19349663u ^
                      uint(deckPass.header[1]) * 83492791u ^ uint(deckPass.header[3]) * 2654435761u ^ salt);
}

vec3 deckCosineWay(vec3 normal) {
  const float a = 2.0 * PI * deckRandom(), r = sqrt(deckRandom());
  const vec3 side = normalize(abs(normal.x) < 0.5 ? cross(normal, vec3(1, 0, 0)) : cross(normal, vec3(0, 1, 0)));
  const vec3 other = cross(normal, side);
  return normalize(side * cos(a) * r + other * sin(a) * r + normal * sqrt(max(0.0, 1.0 - r * r)));
}

vec3 deckLampsOn(vec3 at, vec3 normal, vec3 albedo) {
  vec3 light = vec3(0.0);
  const vec3 toMoon = normalize(kMoon + (vec3(deckRandom(), deckRandom(), deckRandom()) - 0.5) * 0.01);
  const float moonCosine = dot(normal, toMoon);
  if (moonCosine > 0.0 && fdTrace(at + normal * 1e-3, toMoon).t >= kNoHit) light += kMoonLight * moonCosine;
  const vec3 toFlood = kFlood - at;
  const float distance = length(toFlood);
  const float floodCosine = dot(normal, toFlood / distance);
  if (floodCosine > 0.0 && fdTrace(at + normal * 1e-3, toFlood / distance).t >= distance) {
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
    way = deckCosineWay(hit.normal);
  }
  return light;
}

vec2 deckPixelPoint(bool jittered) {
  const vec2 size = vec2(deckPass.header[6], deckPass.header[7]);
  const vec2 offset = jittered ? vec2(deckRandom(), deckRandom()) : vec2(0.5);
  return (floor(gl_FragCoord.xy) + offset) / size;
}

float deckAspect() { return max(deckPass.header[0], 1e-3); }
