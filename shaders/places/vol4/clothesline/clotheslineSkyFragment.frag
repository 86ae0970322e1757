#version 460
// The sky behind the homestead: clear afternoon blue with the sun's glow and a few fair-weather clouds that
// drift with the beat, lit warm on the sun's side.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// Cloud layer B's cover along a ray that climbs (rows 101 to 120 of the block).
float puffCover(vec3 ray) {
  const vec4 layer = scene.rows[101];
  const vec4 drift = scene.rows[102];
  const vec4 look = scene.rows[103];
  const float distance = min(layer.x / max(ray.y, 1e-3), drift.z);
  const vec4 octave = scene.rows[105];
  const vec2 moved = octave.xy + octave.zw + drift.xy * drift.w / layer.y;
  const vec2 at = ray.xz * distance / layer.y + moved;
  const float n = fbm(at, 5);
  const float cover = smoothstep(layer.z - layer.w * 0.5, layer.z + layer.w, n + 0.12 * look.w);
  return cover * smoothstep(0.02, 0.12, ray.y);
}

void main() {
  const vec3 ray = viewRay(pictureCoordinate);
  vec3 sky = clearSky(ray);
  const float toSun = max(dot(ray, towardSun()), 0.0);
  const float cover = scene.rows[55].y > 0.5 ? puffCover(ray) : 0.0;
  const vec3 cloudLit = mix(vec3(0.82, 0.83, 0.86), vec3(1.25, 1.12, 0.92), 0.4 + 0.6 * pow(toSun, 3.0));
  sky = mix(sky, cloudLit, cover * 0.85);
  sky += sunColour() * 0.5 * pow(toSun, 1200.0);
  colour = filmed(sky);
}
