// The pond's light, shared by its trace, guides and plate: the pass's block (the bake's header, then the
// pond's constants: three lamp-group weights, 0 and the traced pixel's size), a random stream a pixel, the dusk
// sky, the five lamps and the lit windows, the snow and the ice that mirrors the sunset.
#include "skatingScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer SkatingPass { float header[32]; float place[8]; } skatingPass;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

#include "tracedStream.glsl"

float groupWeight(float group) { return skatingPass.place[clamp(int(group), 0, 2)]; }

// What a surface gives off itself: the lamp heads and the windows.
vec3 glowOf(Hit hit) {
  if (hit.kind == 7.0) return kLampLight[int(hit.group)] * 0.9 * groupWeight(hit.group);
  if (hit.kind == 5.0) return hit.albedo * 3.2 * groupWeight(2.0);
  return vec3(0.0);
}

// One lamp, picked at random, seen from a surface: its light over the distance squared when nothing is between.
vec3 lampOn(vec3 at, vec3 normal, vec3 albedo) {
  const int pick = min(int(tracedRandom() * 5.0), 4);
  const vec4 lamp = kLamps[pick];
  const vec3 toLamp = lamp.xyz - at;
  const float d2 = dot(toLamp, toLamp), d = sqrt(d2);
  const vec3 way = toLamp / d;
  const float cosine = dot(normal, way);
  if (cosine <= 0.0) return vec3(0.0);
  if (traceScene(at + normal * 2e-3, way).t < d - 0.3) return vec3(0.0);
  return 5.0 * kLampLight[int(lamp.w)] * groupWeight(lamp.w) * albedo * cosine / (PI * max(d2, 0.25));
}

vec3 skatingRadiance(vec3 origin, vec3 way, int bounces) {
  vec3 light = vec3(0.0), through = vec3(1.0);
  for (int bounce = 0; bounce <= bounces; ++bounce) {
    const Hit hit = traceScene(origin, way);
    if (hit.t >= kNoHit) {
      light += through * duskSky(way);
      break;
    }
    const vec3 at = origin + way * hit.t;
    light += through * glowOf(hit);
    if (hit.kind == 7.0 || hit.kind == 5.0) break;
    if (hit.kind == 9.0) {
      // Far forest: a dark silhouette softened by the haze of the dusk between.
      light += through * (hit.albedo * 0.6 + 0.07 * duskSky(normalize(vec3(way.x, 0.02, way.z))));
      break;
    }
    if (hit.kind == 1.0) {
      // Ice: a mirror at grazing angles with a faint frost, dark clear ice beneath.
      const float cosine = abs(way.y);
      // Frosted patches (the hit's group carries how frosted) mirror less.
      const float fresnel = (0.05 + 0.95 * pow(1.0 - cosine, 5.0)) * (1.0 - 0.6 * hit.group);
      if (tracedRandom() < max(fresnel, 0.35)) {
        origin = at + vec3(0.0, 1e-3, 0.0);
        way = normalize(reflect(way, hit.normal) + (vec3(tracedRandom(), tracedRandom(), tracedRandom()) - 0.5) * 0.012);
        through *= vec3(0.92, 0.95, 1.0) * min(1.0, fresnel / max(fresnel, 0.35));
        continue;
      }
    }
    light += through * lampOn(at, hit.normal, hit.albedo);
    through *= hit.albedo;
    if (max(through.r, max(through.g, through.b)) < 0.01) break;
    origin = at + hit.normal * 2e-3;
    way = tracedCosineWay(hit.normal);
  }
  return light;
}

void skatingSeed(uint salt) { tracedSeed(skatingPass.header[1], skatingPass.header[3], salt); }

vec2 skatingPixelPoint(bool jittered) {
  return tracedPixelPoint(vec2(skatingPass.header[6], skatingPass.header[7]), jittered);
}

float skatingAspect() { return max(skatingPass.header[0], 1e-3); }

float skatingLuminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }
