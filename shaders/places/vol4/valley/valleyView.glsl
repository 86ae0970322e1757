// The still view of the valley from the viewpoint, one ray a pixel marched over the land map's heights (and
// beyond the map over the valley's broad shape): the sun's share of the light where the ray meets the land, with
// the shadows of hills, houses and trees, and the sky's share. Define VALLEY_VIEW_SUN 1 for the sun's picture
// (alpha: the distance to the land, 0 for sky) or 0 for the sky's share (alpha: 1 where land was met).
#include "valleyScene.glsl"
#include "valleyLand.glsl"

layout(set = 0, binding = 96) uniform texture2D landMap;
layout(set = 0, binding = 160) uniform sampler landLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The land's colour and top height at a point.
vec4 landAt(vec2 p) {
  if (onMap(p)) return textureLod(sampler2D(landMap, landLinear), mapCoordinate(p), 0.0);
  const float height = valleyLandHeight(p, valleyTerrain());
  const vec3 far = mix(vec3(0.20, 0.30, 0.10), vec3(0.30, 0.27, 0.22), smoothstep(25.0, 60.0, height));
  return vec4(far * (0.85 + 0.3 * valleyNoise(p / 60.0)), height);
}

// The distance along the ray to the land, or -1 for none within reach.
float meetLand(vec3 origin, vec3 ray, float reach) {
  float t = 2.0, before = 0.0;
  [[dont_unroll]] for (int step = 0; step < 220 && t < reach; ++step) {
    const vec3 p = origin + ray * t;
    if (p.y < landAt(p.xz).w) {
      float low = before, high = t;
      [[dont_unroll]] for (int k = 0; k < 6; ++k) {
        const float middle = 0.5 * (low + high);
        const vec3 q = origin + ray * middle;
        if (q.y < landAt(q.xz).w) high = middle; else low = middle;
      }
      return high;
    }
    before = t;
    t += 0.8 + t * 0.018;
  }
  return -1.0;
}

// How much of the sun reaches a point: a short march towards it, softened.
float sunReaches(vec3 p) {
  float lit = 1.0, t = 0.6;
  [[dont_unroll]] for (int step = 0; step < 28; ++step) {
    const vec3 q = p + kTowardSun * t;
    lit = min(lit, clamp(4.0 * (q.y - landAt(q.xz).w) / t + 0.5, 0.0, 1.0));
    t += 0.5 + t * 0.25;
  }
  return lit;
}

vec3 normalAt(vec2 p) {
  const float e = 1.2;
  return normalize(vec3(landAt(p - vec2(e, 0.0)).w - landAt(p + vec2(e, 0.0)).w, 2.0 * e,
                        landAt(p - vec2(0.0, e)).w - landAt(p + vec2(0.0, e)).w));
}

void main() {
  const vec3 ray = viewRay(pictureCoordinate);
  const float t = meetLand(kEye, ray, 7000.0);
  if (t < 0.0) {
    colour = vec4(0.0);
    return;
  }
  const vec3 p = kEye + ray * t;
  const vec4 land = landAt(p.xz);
  const vec3 n = normalAt(p.xz);
#if VALLEY_VIEW_SUN
  const float facing = max(dot(n, kTowardSun), 0.0);
  colour = vec4(land.rgb * kSunLight * facing * sunReaches(p + n * 0.3), t);
#else
  const float open = 0.55 + 0.45 * n.y;
  colour = vec4(land.rgb * kSkyLight * open, 1.0);
#endif
}
