#version 460
// The sky behind the homestead: clear afternoon blue with the sun's glow and a few fair-weather clouds that
// drift with the beat, lit warm on the sun's side.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"
#include "valueNoise.glsl"

layout(set = 0, binding = 97) uniform texture2D streakPicture;
layout(set = 0, binding = 160) uniform sampler streakLinear;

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

// Cloud layer A's baked streaks where the ray meets the high layer (rows 81 to 84, the window in row 56).
float streakCover(vec3 ray) {
  if (scene.rows[55].x > 0.5 || ray.y <= 1e-4) return 0.0;
  const vec4 layer = scene.rows[81];
  const vec4 drift = scene.rows[82];
  const vec4 window = scene.rows[56];
  if (window.z <= 0.0) return 0.0;
  const float distance = min(drift.z, layer.x / ray.y);
  const vec2 hit = ray.xz * distance;
  const float turnCos = cos(-1.15), turnSin = sin(-1.15);
  const float phase = drift.w;
  const vec2 uv = vec2(phase * drift.x + (hit.x * turnCos + hit.y * turnSin) / 7.0,
                       phase * drift.y + (-hit.x * turnSin + hit.y * turnCos)) / layer.y;
  const vec2 at = (uv - window.xy) / window.zw;
  return texture(sampler2D(streakPicture, streakLinear), at).x * smoothstep(0.0, 0.08, ray.y);
}

void main() {
  const vec3 ray = viewRay(pictureCoordinate);
  vec3 sky = clearSky(ray);
  const float toSun = max(dot(ray, towardSun()), 0.0);
  const float cover = scene.rows[55].y > 0.5 ? puffCover(ray) : 0.0;
  const vec3 cloudLit = mix(vec3(0.82, 0.83, 0.86), vec3(1.25, 1.12, 0.92), 0.4 + 0.6 * pow(toSun, 3.0));
  const float wisps = streakCover(ray) * scene.rows[81].z;
  sky = mix(sky, vec3(0.95, 0.93, 0.90) + vec3(0.25, 0.16, 0.06) * pow(toSun, 4.0), wisps * 0.7);
  sky = mix(sky, cloudLit, cover * 0.85);
  sky += sunColour() * 0.5 * pow(toSun, 1200.0);
  colour = filmed(sky);
}
