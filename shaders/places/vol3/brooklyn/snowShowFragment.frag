#version 460
// The street as shown: the scene with the corner shop's neon sign glowing over it, toned for the screen, with a
// soft vignette. While the globe shows itself the street is seen through its glass: a dome whose rim bends the
// picture, shaking when it is shaken, with its highlights and its wooden base.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(set = 0, binding = 96) uniform texture2D scene;
layout(set = 0, binding = 97) uniform texture2D sign;
layout(set = 0, binding = 160) uniform sampler linearClamp;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const vec2 kSignLow = vec2(3.25, 2.06);
const vec2 kSignSize = vec2(2.5, 0.68);

// The neon's light where the view ray meets the shop's sign band: the letters and a halo round them.
vec3 neon(vec2 picture) {
  if (snow.rows[56].z < 0.5) return vec3(0.0);
  const vec3 origin = snow.rows[1].xyz;
  const vec3 ray = snowRay(picture);
  const vec3 p = origin + ray * ((kFront - origin.z) / ray.z);
  const vec2 at = (p.xy - kSignLow) / kSignSize;
  if (any(lessThan(at, vec2(-0.2))) || any(greaterThan(at, vec2(1.2)))) return vec3(0.0);
  const vec2 uv = vec2(at.x, 1.0 - at.y);
  float ink = texture(sampler2D(sign, linearClamp), uv).r * step(0.0, min(uv.x, uv.y)) * step(max(uv.x, uv.y), 1.0);
  float halo = 0.0;
  [[dont_unroll]] for (int k = 0; k < 8; ++k) {
    const vec2 o = vec2(cos(float(k) * 0.785), sin(float(k) * 0.785)) * vec2(0.03, 0.1);
    halo += texture(sampler2D(sign, linearClamp), uv + o).r;
  }
  const float flicker = 0.92 + 0.08 * sin(snow.rows[0].y * 37.0) * step(0.97, fract(snow.rows[0].y * 0.31));
  return vec3(1.0, 0.16, 0.28) * (ink * 3.0 + halo * 0.08) * flicker;
}

void main() {
  const vec4 globe = snow.rows[55];
  const float presence = globe.x;
  const float aspect = snow.rows[0].x;
  vec2 uv = pictureCoordinate;
  // The dome: a circle over the picture's middle, its rim bending what lies behind it.
  const vec2 centre = vec2(0.5, 0.47);
  vec2 fromCentre = (uv - centre) * vec2(aspect, 1.0);
  fromCentre.x -= globe.y * 0.12 * presence;
  const float radius = 0.56 + 0.02 * globe.z;
  const float r = length(fromCentre) / radius;
  const float bend = presence * (0.06 + globe.z) * smoothstep(0.55, 1.0, r) * r;
  vec2 look = uv - normalize(fromCentre + 1e-6) * vec2(1.0 / aspect, 1.0) * bend * 0.12;
  look.x += globe.y * 0.04 * presence;
  vec3 c = texture(sampler2D(scene, linearClamp), clamp(look, 0.0, 1.0)).rgb;
  c += neon(look);
  c = c / (1.0 + c * 0.85);
  c *= 1.0 - 0.35 * smoothstep(0.45, 1.05, length((uv - 0.5) * vec2(aspect * 0.75, 1.0)));
  if (presence > 0.0) {
    const float outside = smoothstep(0.99, 1.01, r);
    const float rim = exp(-pow((r - 0.985) * 38.0, 2.0));
    const float shine = smoothstep(0.08, 0.0, abs(r - 0.82)) * smoothstep(0.0, -0.6, fromCentre.x + fromCentre.y);
    vec3 glass = c * (1.0 - 0.15 * smoothstep(0.7, 1.0, r)) + vec3(0.7, 0.8, 1.0) * (rim * 0.5 + shine * 0.25);
    const float baseTop = centre.y + radius * 0.86;
    vec3 room = vec3(0.012, 0.010, 0.016) + vec3(0.05, 0.03, 0.02) * (1.0 - uv.y);
    if (uv.y > baseTop) {
      const float wood = 0.5 + 0.5 * sin(uv.x * 90.0 + sin(uv.y * 40.0) * 3.0);
      room = mix(vec3(0.10, 0.05, 0.02), vec3(0.16, 0.08, 0.035), wood) * (1.2 - (uv.y - baseTop) * 3.0) +
             vec3(0.35, 0.25, 0.1) * exp(-pow((uv.y - baseTop) * 60.0, 2.0));
    }
    glass = mix(glass, room, outside);
    c = mix(c, glass, presence);
  }
  colour = vec4(c, 1.0);
}
