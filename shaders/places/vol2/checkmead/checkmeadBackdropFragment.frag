#version 460
// Behind every mesh: a summer afternoon sky with a low sun and drifting fair-weather clouds, and below the
// horizon the meadow beyond the drawn reach, going into the haze. Its depth is the farthest (0), so every
// mesh of the meadow draws over it.
#extension GL_GOOGLE_include_directive : require
#define CHECKMEAD_BLOCK_BINDING 16
#include "checkmeadShared.glsl"
#include "checkmeadView.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
layout(location = 1) out vec2 freshness;

float clouds(vec3 dir) {
  if (dir.y <= 0.0) return 0.0;
  const float t = meadow.timeBend.x;
  const vec2 at = dir.xz / (dir.y + 0.08) * 1.6 + meadow.windSpeed.xy * t * 0.01;
  float n = 0.55 * valueNoise(vec3(at, 0.02 * t)) + 0.3 * valueNoise(vec3(at * 2.3, 3.1)) +
            0.15 * valueNoise(vec3(at * 5.1, 7.7));
  return smoothstep(0.52, 0.8, n) * smoothstep(0.0, 0.12, dir.y);
}

void main() {
  const vec3 dir = normalize(viewRay(gl_FragCoord.xy));
  const vec3 eye = meadow.eyeNear.xyz;
  vec3 shade;
  if (dir.y < -1e-4) {
    const float distance = eye.y / -dir.y;
    const vec3 ground = eye + dir * distance;
    shade = lit(distantMeadow(ground.xz, distance), vec3(0.0, 1.0, 0.0), -dir, 0.0, 0.8);
    shade = hazed(shade, dir, distance);
    const float horizon = smoothstep(-0.02, 0.0, dir.y);
    shade = mix(shade, kHaze, horizon);
  } else {
    shade = skyColour(dir);
    const float cloud = clouds(dir);
    const vec3 cloudColour = mix(vec3(0.80, 0.84, 0.92), kSunColour * 1.3, max(dot(dir, meadow.sunStrength.xyz), 0.0));
    shade = mix(shade, cloudColour, cloud * 0.85);
    const float sunDisc = smoothstep(0.9994, 0.9997, dot(dir, meadow.sunStrength.xyz));
    shade += kSunColour * 12.0 * sunDisc * (1.0 - cloud);
  }
  colour = vec4(shade, 1.0);
  const float moved = pixelsMoved(eye + dir * 1000.0);
  // Sky uncovered by a swaying stalk must not keep the stalk's ghost.
  freshness = vec2(moved, clamp(0.9 + moved, 0.9, 1.0));
}
