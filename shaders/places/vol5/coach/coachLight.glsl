// The Coach's light, shared by its trace and its plate light: the pass's header, a random stream a pixel, the
// sunset's last light on whatever a line meets and the light of the sky and the ground bounced on.
#include "coachScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer CoachPass { float header[32]; vec4 still; } coachPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

void coachSeed(uint salt) { tracedSeed(coachPass.header[1], coachPass.header[3], salt); }

// The sun's light on a surface, through a slightly widened disc so that shadows soften with distance.
vec3 coachSunOn(vec3 at, vec3 normal, vec3 albedo) {
  vec3 toSun = normalize(kSun + (vec3(tracedRandom(), tracedRandom(), tracedRandom()) - 0.5) * 0.018);
  const float cosine = dot(normal, toSun);
  if (cosine <= 0.0) return vec3(0.0);
  if (coachTrace(at + normal * 1e-3, toSun).t < kNoHit) return vec3(0.0);
  return kSunLight * albedo * cosine;
}

// The light coming back along a way: the sun at every surface met, the sky where the way leaves, the lamps, and
// glass and chrome turning part of the way like a mirror.
vec3 coachRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = coachTrace(origin, way);
    if (hit.t >= kNoHit) {
      light += through * coachSky(way, bounce == 0);
      break;
    }
    const vec3 at = origin + way * hit.t;
    light += through * coachLampLight(hit.kind, hit.albedo);
    const bool shiny = hit.kind == 5.0 || hit.kind == 6.0;
    const float fresnel = hit.kind == 5.0 ? 0.04 + 0.96 * pow(1.0 - abs(dot(way, hit.normal)), 5.0) : 0.55;
    if (shiny && tracedRandom() < fresnel) {
      origin = at + hit.normal * 1e-3;
      way = reflect(way, hit.normal);
      through *= hit.kind == 6.0 ? vec3(0.85) : vec3(1.0);
      continue;
    }
    const vec3 direct = coachSunOn(at, hit.normal, hit.albedo);
    light += through * (bounce == 0 && hit.kind <= 2.0 ? coachHaze(direct, way, hit.t) : direct);
    through *= hit.albedo;
    if (bounce == 0 && hit.kind <= 2.0 && hit.t > 30.0) {
      light = coachHaze(light, way, hit.t);
      break;  // far fields: their bounced light is lost in the haze
    }
    origin = at + hit.normal * 1e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

vec2 coachPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(coachPass.header[6], coachPass.header[7]), jittered);
}

float coachAspect() { return max(coachPass.header[0], 1e-3); }
