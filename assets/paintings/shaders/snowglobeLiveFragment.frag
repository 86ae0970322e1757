#version 460
#extension GL_GOOGLE_include_directive : require
// The snow globe (thing 4): its glass ball of water with a little church in the snow inside, the flakes the cast
// places swirling or settled, the candle's flame beside it (thing 10), and the snow outside the window (thing 1)
// falling as far as its clock has run.
#define FESTIVE_PLATE
#include "festiveLive.glsl"

layout(std430, set = 0, binding = 19) readonly buffer Cast { uint flakes[]; } globeCast;

// The inside of the globe at a point of its disc (across and up in radii): a snowy hill and a church.
vec3 globeScene(vec2 p, float variant) {
  vec3 water = mix(vec3(0.22, 0.3, 0.42), vec3(0.08, 0.12, 0.22), p.y * 0.5 + 0.5);
  if (p.y < -0.45 + 0.06 * cos(p.x * 3.0)) return vec3(0.8, 0.84, 0.9) * (0.8 + 0.2 * p.y);
  const vec2 c = p - vec2(0.05, -0.45);
  const bool nave = abs(c.x) < 0.22 && c.y < 0.28 - abs(c.x) * 0.2 && c.y > 0.0;
  const bool tower = abs(c.x + 0.15) < 0.06 && c.y < 0.62 - abs(c.x + 0.15) * 2.5;
  if (nave || tower) {
    const bool window = abs(fract(c.x * 12.0) - 0.5) < 0.18 && abs(c.y - 0.12) < 0.05 && nave;
    return window ? vec3(1.0, 0.7, 0.3) : vec3(0.7, 0.62, 0.55) * (0.8 + 0.2 * step(0.0, c.x));
  }
  const vec2 f = p - vec2(-0.45 + 0.1 * mod(variant, 3.0), -0.45);
  if (f.y > 0.0 && abs(f.x) < 0.14 * (1.0 - f.y / 0.4)) return vec3(0.08, 0.26, 0.12);
  return water;
}

bool flakeAt(vec2 p, float radiusPixels, float pixelsARadius) {
  const uint count = uint(globeCast.flakes.length());
  for (uint i = 0u; i < min(count, 512u); ++i) {
    const vec2 f = unpackHalf2x16(globeCast.flakes[i]);
    if (length(p - f) * pixelsARadius < radiusPixels) return true;
  }
  return false;
}

void main() {
  const float height = thingSize(4).y, radius = 0.5 * height;
  const vec3 centre = thingWorld(4, vec3(0.0, radius, 0.0));
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  const vec3 oc = eye - centre;
  const float b = dot(oc, way), disc = b * b - dot(oc, oc) + radius * radius;
  if (disc > 0.0 && frame.rows[15 + 4].w > 0.0) {
    const vec3 hit = eye + way * (-b - sqrt(disc));
    const vec3 normal = normalize(hit - centre);
    const vec3 seen = seenAt(centre);
    const float pixelsARadius = radius / metresAPixel(seen.z);
    const vec2 p = vec2(dot(hit - centre, normalize(vec3(-way.z, 0.0, way.x))) * -1.0, hit.y - centre.y) / radius;
    vec3 inside = globeScene(p, liveValue(9));
    if (flakeAt(p, max(1.0, pixelsARadius * 0.025), pixelsARadius)) inside = vec3(0.92, 0.94, 1.0);
    const float rim = pow(1.0 - abs(dot(normal, way)), 3.0);
    const float glint = pow(max(dot(reflect(way, normal), normalize(vec3(0.6, 0.5, 0.6))), 0.0), 40.0);
    colour = vec4(inside * (0.85 + 0.3 * liveValue(10)) + vec3(0.5, 0.55, 0.6) * rim + vec3(glint), 1.0);
    return;
  }
  // The candle's flame, flickering a little with the water's turning.
  if (frame.rows[15 + 10].w > 0.0) {
    const vec3 wick = thingWorld(10, vec3(0.0, thingSize(10).y + 0.018, 0.0));
    const vec3 seen = seenAt(wick);
    const float metres = metresAPixel(max(seen.z, 1e-3));
    const vec2 d = (pictureCoordinate - seen.xy) * liveSize() * metres;
    const float sway = 0.002 * sin(liveValue(1) * 7.0);
    const float flame = length(vec2((d.x - sway) / 0.006, (d.y + 0.002) / 0.014));
    if (flame < 1.0) {
      colour = vec4(mix(vec3(1.0, 0.95, 0.7), vec3(1.0, 0.5, 0.12), flame) * (2.0 - flame), 1.0);
      return;
    }
  }
  // The night outside the window: the church square's roofs and lit windows under a dark sky, and the snow
  // falling while the outside clock runs.
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, 0.02);
  if (met.z > 0.0 && abs(met.x) < 0.5 * size.x && met.y > 0.0 && met.y < size.y && !hidden(met.z, 0.03)) {
    const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
    if (abs(at.x - 0.5) < 0.012 || abs(at.y - 0.55) < 0.012 || min(at.x, 1.0 - at.x) < 0.03 || 1.0 - at.y < 0.04) {
      colour = vec4(0.16, 0.11, 0.07, 1.0);
      return;
    }
    vec3 night = mix(vec3(0.05, 0.07, 0.15), vec3(0.01, 0.015, 0.04), at.y);
    const float cell = floor(at.x * 9.0), roof = 0.22 + 0.1 * fract(sin(cell * 7.31) * 97.3) - abs(fract(at.x * 9.0) - 0.5) * 0.08;
    if (at.y < roof) {
      night = vec3(0.03, 0.03, 0.05);
      if (fract(at.x * 27.0) < 0.4 && abs(at.y - roof * 0.55) < 0.025) night = vec3(0.9, 0.6, 0.25) * 0.7;
      if (at.y > roof - 0.02) night = vec3(0.5, 0.52, 0.6);
    }
    float bright = 0.0;
    if (festiveFlake(liveValue(7) * 6.0, 0.15 + 0.35 * liveValue(8), 0.0, bright)) night = vec3(0.7, 0.74, 0.84) * bright;
    colour = vec4(night, 1.0);
    return;
  }
  discard;
}
