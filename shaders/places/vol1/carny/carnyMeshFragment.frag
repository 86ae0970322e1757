#version 460
// The stall's surfaces under its own lights: the warm header bulbs and the two posts' strings light the booth,
// a faint cool moon the rest. Each kind of surface has its look: painted boards, grained wood, porcelain with a
// blue band, milk bottles with a red label, glossy throws, red and white bull's-eyes, and bulbs that glow in
// their chase. The low band breathes into the header's light.
#extension GL_GOOGLE_include_directive : require
#define CARNY_BLOCK_BINDING 16
#include "carnyShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 worldNormal;
layout(location = 2) in vec3 localPoint;
layout(location = 3) in vec3 localNormal;
layout(location = 4) flat in vec4 surface;
layout(location = 5) flat in vec4 paint;
layout(location = 0) out vec4 colour;

const vec3 kWarm = vec3(1.0, 0.72, 0.42);
const vec3 kNight = vec3(0.012, 0.018, 0.045);

float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 37.719))) * 43758.5453); }

// Light from a point, falling off with distance, diffuse and a highlight whose tightness follows the finish.
vec3 pointLight(vec3 lamp, vec3 power, vec3 n, vec3 toEye, float finish) {
  const vec3 toLamp = lamp - worldPoint;
  const float d2 = max(dot(toLamp, toLamp), 0.05);
  const vec3 l = toLamp * inversesqrt(d2);
  const float diffuse = max(dot(n, l), 0.0);
  const float gloss = mix(8.0, 160.0, finish);
  const float highlight = pow(max(dot(n, normalize(l + toEye)), 0.0), gloss) * finish * 1.6;
  return power / d2 * (diffuse + highlight);
}

vec3 surfaceColour(float material, float look, vec3 base) {
  if (material < 0.5) return base;
  if (material < 1.5) {
    // Wood: grain running along the board's length, a little uneven.
    const float grain = sin(140.0 * (worldPoint.y + worldPoint.z) + 7.0 * sin(worldPoint.x * 3.1));
    return base * (0.82 + 0.14 * grain + 0.08 * hash(floor(worldPoint * 40.0)));
  }
  if (material < 2.5) {
    const float radius = length(localPoint.xz);
    const bool band = look < 1.5 ? (radius > 0.094 && radius < 0.104) : (localPoint.y > 0.088 && localPoint.y < 0.098);
    return band ? vec3(0.05, 0.12, 0.5) : base;
  }
  if (material < 3.5) {
    const bool label = localPoint.y > 0.075 && localPoint.y < 0.128;
    const bool stripe = localPoint.y > 0.097 && localPoint.y < 0.106;
    return label ? (stripe ? vec3(0.9, 0.8, 0.3) : vec3(0.62, 0.03, 0.03)) : base;
  }
  if (material > 4.5 && material < 5.5) {
    // The bull's-eye on both faces; the rim red.
    const float radius = length(localPoint.xz);
    if (abs(localNormal.y) < 0.5) return vec3(0.6, 0.03, 0.02);
    return mod(floor(radius / 0.026), 2.0) < 0.5 ? vec3(0.75, 0.03, 0.02) : vec3(0.85, 0.83, 0.78);
  }
  return base;
}

void main() {
  const float material = surface.x;
  const float finish = surface.y;
  const vec3 base = surfaceColour(material, paint.w, paint.rgb);
  if (material > 5.5 && material < 6.5) {
    colour = vec4(base * (0.5 + 5.0 * carnyChase(surface.w)), 1.0);
    return;
  }
  vec3 n = normalize(worldNormal);
  const vec3 toEye = normalize(carnyEye() - worldPoint);
  if (dot(n, toEye) < 0.0) n = -n;
  const float low = clamp(carnyBands().x * 6.0, 0.0, 1.5);
  vec3 light = kNight * 2.0 + vec3(0.05, 0.035, 0.025);
  light += pointLight(vec3(0.0, 2.5, 0.9), kWarm * (2.6 + 1.2 * low), n, toEye, finish);
  light += pointLight(vec3(-2.1, 1.4, 0.7), kWarm * 0.9, n, toEye, finish);
  light += pointLight(vec3(2.1, 1.4, 0.7), kWarm * 0.9, n, toEye, finish);
  light += vec3(0.08, 0.1, 0.18) * max(dot(n, normalize(vec3(-0.3, 0.8, 0.5))), 0.0);
  // Glass and glaze catch the bulbs at grazing angles.
  const float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 5.0) * finish;
  vec3 lit = base * light + kWarm * fresnel * 0.6;
  const float distance = length(worldPoint - carnyEye());
  lit = mix(kNight, lit, exp(-max(distance - 4.0, 0.0) * 0.05));
  colour = vec4(lit, 1.0);
}
