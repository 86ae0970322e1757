#version 460
// The star and everything around it, seen from the orbiting camera. The photosphere boils (granules moved by
// the churn clock, word 535), darkens towards its limb and carries the spots the scene keeps lit; flares burst
// white from the surface and throw a glow; arches of glowing gas follow their tubes (17 points each, inside a
// bounding sphere); the corona's streamers brighten with the treble (word 537); the bass ring's history spreads
// outward from the limb as rings of light; three planets circle, lit from the star, over a field of stars.
// The feature block (fragment buffer slot 2): 20 records of 16 words, 6 arch tubes of 72 words, 128 ring values.
#extension GL_GOOGLE_include_directive : require
#define SUN_BLOCK_BINDING 16
#include "sunBlock.glsl"
layout(std430, set = 0, binding = 18) readonly buffer SunFeatures { float words[880]; } features;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const int kPathsWord = 320;
const int kHistoryWord = 752;
const float kRingStart = 1.06;
const float kRingSpacing = 0.03;
const vec3 kPlanetRadius = vec3(1.75, 2.45, 3.15);
const vec3 kPlanetSize = vec3(0.055, 0.085, 0.12);

float feature(int record, int index) { return features.words[16 * record + index]; }
vec3 featureVector(int record, int index) {
  return vec3(feature(record, index), feature(record, index + 1), feature(record, index + 2));
}

float hash(vec3 p) {
  p = fract(p * vec3(0.1031, 0.1030, 0.0973));
  p += dot(p, p.yxz + 33.33);
  return fract((p.x + p.y) * p.z);
}

float valueNoise(vec3 p) {
  const vec3 cell = floor(p);
  const vec3 f = p - cell;
  const vec3 w = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash(cell), hash(cell + vec3(1, 0, 0)), w.x),
                 mix(hash(cell + vec3(0, 1, 0)), hash(cell + vec3(1, 1, 0)), w.x), w.y),
             mix(mix(hash(cell + vec3(0, 0, 1)), hash(cell + vec3(1, 0, 1)), w.x),
                 mix(hash(cell + vec3(0, 1, 1)), hash(cell + vec3(1, 1, 1)), w.x), w.y),
             w.z);
}

float fbm(vec3 p, int octaves) {
  float sum = 0.0, amplitude = 0.5;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * valueNoise(p);
    p = p * 2.03 + vec3(17.1, 5.3, 9.7);
    amplitude *= 0.5;
  }
  return sum;
}

// Black-body-like colours from deep orange to a yellow white.
vec3 heat(float t) {
  return vec3(1.0, 0.28 + 0.55 * t, 0.05 + 0.45 * t * t) * (0.25 + 0.95 * t);
}

// How much a spot record darkens the body point b: a dark umbra inside a lighter penumbra.
float spotShade(int record, vec3 b) {
  const float brightness = feature(record, 1);
  const float size = feature(record, 7);
  const float away = distance(b, featureVector(record, 4));
  const float umbra = 1.0 - smoothstep(0.35 * size, 0.55 * size, away);
  const float penumbra = 1.0 - smoothstep(0.7 * size, 1.15 * size, away);
  return brightness * (0.45 * penumbra + 0.45 * umbra);
}

vec3 photosphere(vec3 p, vec3 toEye) {
  const vec3 b = sunSceneToBody(p);
  const float churn = sunChurn();
  const float granules = fbm(b * 9.0 + vec3(0.0, churn * 0.35, churn * 0.2), 4);
  const float cells = valueNoise(b * 38.0 + churn * 0.9);
  float shade = 0.0;
  float flareLight = 0.0;
  for (int i = 0; i < sunFeatureCount(); ++i) {
    const float kind = feature(i, 0);
    if (kind < 0.5) {
      shade += spotShade(i, b);
    } else if (kind < 1.5) {
      const float away = distance(b, featureVector(i, 4));
      flareLight += feature(i, 2) * exp(-away * away / (feature(i, 7) * feature(i, 7) * 0.5));
    }
  }
  const float mu = max(dot(normalize(p), toEye), 0.0);
  const float limb = 1.0 - 0.62 * (1.0 - mu) - 0.22 * (1.0 - mu) * (1.0 - mu);
  const float t = clamp(0.62 + 0.9 * (granules - 0.5) + 0.2 * (cells - 0.5) + 0.2 * sunActivity(), 0.0, 1.0);
  vec3 surface = heat(t * limb) * limb * (1.0 - min(shade, 0.93));
  // Faculae: bright veins near the limb where the surface is hot.
  surface += vec3(1.0, 0.8, 0.5) * smoothstep(0.62, 0.8, granules) * (1.0 - mu) * 0.5;
  return surface + vec3(1.0, 0.95, 0.85) * flareLight * 2.5;
}

// The nearest approach of the ray to the segment a–b: (distance, distance along the ray, place along a–b).
vec3 rayToSegment(vec3 origin, vec3 direction, vec3 a, vec3 b) {
  const vec3 along = b - a;
  const vec3 w = origin - a;
  const float aa = dot(along, along), ad = dot(along, direction), aw = dot(along, w), dw = dot(direction, w);
  const float denominator = max(aa - ad * ad, 1e-8);
  const float s = clamp((aw - ad * dw) / denominator, 0.0, 1.0);
  const float t = max(dot(a + s * along - origin, direction), 0.0);
  return vec3(distance(origin + t * direction, a + s * along), t, s);
}

// The glow of arch `path` along the ray, hidden where the star stands in front of it.
vec3 archGlow(int record, vec3 origin, vec3 direction, float starDistance) {
  const int base = kPathsWord + 72 * int(feature(record, 13));
  const vec4 bounds = vec4(features.words[base + 68], features.words[base + 69], features.words[base + 70],
                           features.words[base + 71]);
  const vec3 toCentre = bounds.xyz - origin;
  const float along = dot(toCentre, direction);
  if (dot(toCentre, toCentre) - along * along > bounds.w * bounds.w) return vec3(0.0);
  float glow = 0.0;
  vec4 previous = vec4(features.words[base], features.words[base + 1], features.words[base + 2],
                       features.words[base + 3]);
  for (int i = 1; i < 17; ++i) {
    const vec4 next = vec4(features.words[base + 4 * i], features.words[base + 4 * i + 1],
                           features.words[base + 4 * i + 2], features.words[base + 4 * i + 3]);
    const vec3 near = rayToSegment(origin, direction, previous.xyz, next.xyz);
    const float radius = mix(previous.w, next.w, near.z);
    const bool hidden = starDistance > 0.0 && near.y > starDistance;
    const float core = exp(-near.x * near.x / (radius * radius));
    const float halo = exp(-near.x / (3.0 * radius)) * 0.18;
    if (!hidden) glow = max(glow, core + halo);
    previous = next;
  }
  // A tall arch thins out as it climbs away.
  const float strength = feature(record, 2) * (0.6 + 0.4 * feature(record, 1)) / (1.0 + 0.6 * feature(record, 11));
  // The tube's core runs hotter than its red edges.
  return glow * strength * mix(vec3(1.0, 0.28, 0.16), vec3(1.0, 0.7, 0.45), 0.3 * min(glow, 1.0)) * 1.6;
}

// The glow of a flare burst, rising away from the surface along its direction.
vec3 flareGlow(int record, vec3 origin, vec3 direction, float starDistance) {
  const vec3 d = sunBodyToScene(featureVector(record, 4));
  const float size = feature(record, 7);
  const float spike = feature(record, 2);
  const vec3 tip = d * (1.0 + size * (1.0 + 4.0 * feature(record, 3)));
  const vec3 near = rayToSegment(origin, direction, d, tip);
  if (starDistance > 0.0 && near.y > starDistance + 0.02) return vec3(0.0);
  const float core = exp(-near.x * near.x / (size * size * 0.08));
  const float halo = exp(-near.x / (size * 0.9)) * 0.35;
  return spike * (core * vec3(1.0, 0.97, 0.92) * 2.0 + halo * vec3(1.0, 0.6, 0.3));
}

vec3 starField(vec3 direction) {
  const vec3 cell = floor(direction * 160.0);
  const float pick = hash(cell);
  const vec3 centre = (cell + 0.5 + 0.6 * (vec3(hash(cell + 3.1), hash(cell + 5.7), hash(cell + 9.3)) - 0.5)) / 160.0;
  const float twinkle = (0.4 + 0.3 * sin(sunTime() * (1.0 + 3.0 * pick) + 40.0 * pick)) * (pick - 0.96) * 25.0;
  const float star = smoothstep(0.0016, 0.0, distance(direction, normalize(centre))) * step(0.96, pick);
  const vec3 tint = mix(vec3(0.7, 0.8, 1.0), vec3(1.0, 0.85, 0.7), hash(cell + 1.7));
  const float haze = fbm(direction * 3.0 + 11.0, 2);
  return star * tint * twinkle * 0.9 + vec3(0.012, 0.006, 0.022) * smoothstep(0.45, 0.8, haze);
}

// How steeply the corona's base seen over the disc fades from the limb inwards (as a power of 1 - mu).
const float kCoronaOverLimb = 2.0;

// The corona and the bass rings around the limb, at the ray's closest approach `reach` to the star's centre.
vec3 coronaAndRings(vec3 origin, vec3 direction, float reach, vec3 closest) {
  const vec3 b = sunSceneToBody(normalize(closest));
  const float streamers = fbm(vec3(b.x * 3.0, b.y * 5.0, b.z * 3.0) + sunChurn() * 0.05, 3);
  const float height = max(reach - 1.0, 0.0);
  const float corona = exp(-height * (6.5 - 3.5 * streamers)) * (0.35 + 0.5 * sunTreble() + 0.2 * sunActivity());
  vec3 light = vec3(1.0, 0.62, 0.28) * corona * (0.55 + 0.9 * streamers);
  light += vec3(1.0, 0.85, 0.6) * exp(-height * 28.0) * 0.5;
  const float age = (reach - kRingStart) / kRingSpacing - sunHistoryFraction();
  if (age >= 0.0 && age < 127.0) {
    // A rise of the bass becomes a bright front travelling outward; a steady bass leaves only a faint haze.
    const int k = int(age);
    const float newer = features.words[kHistoryWord + k], older = features.words[kHistoryWord + k + 1];
    const float front = max(newer - older, 0.0);
    const float value = mix(newer, older, age - float(k));
    const float fade = exp(-age / 40.0);
    light += vec3(1.0, 0.55, 0.22) * (3.0 * front + 0.06 * value) * fade;
  }
  return light;
}

// Planet k's colour where the ray meets it first, or a negative alpha.
vec4 planet(int k, vec3 origin, vec3 direction) {
  const float phase = sunPlanetPhase(k);
  const vec3 centre = kPlanetRadius[k] * (cos(phase) * kOrbitU + sin(phase) * kOrbitV);
  const float size = kPlanetSize[k];
  const vec3 from = origin - centre;
  const float b = dot(from, direction);
  const float h = b * b - dot(from, from) + size * size;
  if (h < 0.0) return vec4(0.0, 0.0, 0.0, -1.0);
  const float t = -b - sqrt(h);
  const vec3 n = normalize(from + t * direction);
  const vec3 toStar = normalize(-centre);
  const float lit = max(dot(n, toStar), 0.0);
  const vec3 body = k == 0 ? vec3(0.55, 0.32, 0.22) : (k == 1 ? vec3(0.25, 0.45, 0.65) : vec3(0.75, 0.62, 0.45));
  const float bands = k == 2 ? 0.75 + 0.25 * sin(dot(n, kOrbitNormal) * 26.0) : 1.0;
  const float rim = pow(1.0 - max(dot(n, -direction), 0.0), 4.0);
  const vec3 shade = body * bands * (0.015 + 1.25 * lit) + rim * lit * vec3(1.0, 0.7, 0.4) * 0.4;
  return vec4(shade, t);
}

void main() {
  const vec3 eye = sunEye();
  const mat3 axes = sunCameraAxes();
  const vec2 screen = vec2((2.0 * pictureCoordinate.x - 1.0) * sunAspect(), 1.0 - 2.0 * pictureCoordinate.y);
  const vec3 direction = normalize(axes * vec3(screen * kLens, 1.0));

  const float starDistance = sunHitStar(eye, direction);
  const float along = -dot(eye, direction);
  const vec3 closest = eye + along * direction;
  const float reach = length(closest);

  // How far outside the limb this pixel's centre lies, in pixels: the disc's edge is shared between the
  // photosphere and the corona by how much of the pixel each covers, so the limb stays smooth however small the
  // corner it is drawn into.
  const float outside = (reach - 1.0) / max(fwidth(reach), 1e-5);
  const float onDisc = clamp(0.5 - outside, 0.0, 1.0);
  vec3 light = vec3(0.0);
  if (onDisc < 1.0) light = starField(direction) + coronaAndRings(eye, direction, reach, closest);
  if (onDisc > 0.0) {
    // A pixel that only grazes the disc takes the photosphere at the limb. The corona's base lies in front of
    // the disc's edge too, so the darkened limb runs into the glow around it instead of a dark ring.
    const vec3 surface = starDistance > 0.0 ? eye + starDistance * direction : normalize(closest);
    const float mu = max(dot(normalize(surface), -direction), 0.0);
    const vec3 disc = photosphere(surface, -direction) +
                      coronaAndRings(eye, direction, 1.0, closest) * pow(1.0 - mu, kCoronaOverLimb);
    light = mix(light, disc, onDisc);
  }
  float nearest = starDistance > 0.0 ? starDistance : 1e9;
  for (int k = 0; k < 3; ++k) {
    const vec4 body = planet(k, eye, direction);
    if (body.w > 0.0 && body.w < nearest) {
      nearest = body.w;
      light = body.rgb;
    }
  }
  const bool planetInFront = nearest < (starDistance > 0.0 ? starDistance : 1e9);
  for (int i = 0; i < sunFeatureCount(); ++i) {
    const float kind = feature(i, 0);
    if (kind > 1.5) {
      light += archGlow(i, eye, direction, planetInFront ? nearest : starDistance);
    } else if (kind > 0.5) {
      light += flareGlow(i, eye, direction, planetInFront ? nearest : starDistance);
    }
  }
  colour = vec4(light, 1.0);
}
