#version 460
// The sky at nightfall over the city and the river below it: deep blue overhead, the last dusk and the city's
// glow low down, stars coming out, the moon with its halo beyond the towers, a few thin clouds lit by it; the
// river reflects all of it through its ripples, with a glittering path under the moon, up to the dark quay.
#extension GL_GOOGLE_include_directive : require
#include "skylineCity.glsl"
#include "valueNoise.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 skyColour(vec3 ray, bool withStars) {
  const float up = max(ray.y, 0.0);
  vec3 sky = mix(vec3(0.16, 0.09, 0.12), vec3(0.035, 0.045, 0.11), smoothstep(0.0, 0.16, up));
  sky = mix(sky, vec3(0.006, 0.009, 0.03), smoothstep(0.12, 0.6, up));
  // The city's light on the haze, brighter as the music fills it and dimmed for a moment on a hit.
  sky += vec3(1.0, 0.52, 0.26) * skyGlow() * 1.6 * exp(-up * 14.0);
  const vec3 moon = moonDirection();
  const float toMoon = acos(clamp(dot(ray, moon), -1.0, 1.0));
  const float radius = moonRadius();
  sky += vec3(0.5, 0.55, 0.7) * (0.06 * exp(-toMoon / (radius * 2.0)) + 0.035 * exp(-toMoon / (radius * 12.0)));
  // Thin clouds on a high layer, lit near the moon and by the city below.
  const vec2 layer = ray.xz / max(ray.y + 0.06, 0.02);
  const float drift = slide() * 0.0015;
  // The river's ripples hide the clouds' finer octaves, so their reflection takes fewer.
  const float cloud = smoothstep(0.52, 0.8, fbm(layer * vec2(1.2, 3.0) + vec2(drift, 0.0), withStars ? 4 : 2)) *
                      smoothstep(0.0, 0.08, up);
  const vec3 cloudLight = vec3(0.05, 0.05, 0.08) + vec3(0.6, 0.6, 0.7) * exp(-toMoon / 0.2) * 0.4 +
                          vec3(0.5, 0.26, 0.14) * skyGlow() * 2.0 * exp(-up * 6.0);
  sky = mix(sky, cloudLight, cloud * 0.7);
  if (withStars) {
    const vec2 grid = vec2(atan(ray.x, ray.z), ray.y) * 260.0;
    const vec2 cell = floor(grid);
    const float star = hash12(cell);
    const vec2 at = hash22(cell) * 0.6 + 0.2;
    const float size = length(fract(grid) - at);
    const float twinkle = 0.6 + 0.4 * sin(slide() * 1.5 + star * 60.0);
    sky += vec3(0.8, 0.85, 1.0) * step(0.985, star) * smoothstep(0.35, 0.0, size) * twinkle * smoothstep(0.03, 0.25, up) *
           (1.0 - cloud) * 0.5;
  }
  if (toMoon < radius * 1.1) {
    // The moon's face: its seas darker, its rim a little soft.
    const vec3 side = normalize(cross(moon, vec3(0.0, 1.0, 0.0)));
    const vec3 top = cross(side, moon);
    const vec2 face = vec2(dot(ray, side), dot(ray, top)) / radius;
    const float seas = fbm(face * 2.3 + 4.0, 4);
    const vec3 lit = vec3(1.5, 1.45, 1.3) * (1.0 - 0.45 * smoothstep(0.45, 0.7, seas));
    sky = mix(sky, lit * (1.0 - 0.6 * cloud), smoothstep(radius * 1.03, radius * 0.97, toMoon));
  }
  return sky;
}

vec3 waterColour(vec3 ray) {
  const float down = -ray.y;
  const float reach = kEyeHeight / max(down, 1e-5);
  const vec3 point = ray * reach;
  if (point.z > kFarBank) {
    // The quay and the ground behind it, warmed by the lamps along the bank.
    return vec3(0.012, 0.011, 0.014) + vec3(0.12, 0.06, 0.02) * skyGlow();
  }
  const float t = slide() * 0.25;
  const vec2 p = point.xz * vec2(0.09, 0.03);
  const vec2 slope = vec2(valueNoise(p + vec2(t * 0.7, t)) - 0.5, valueNoise(p * 1.7 - vec2(t, t * 0.4)) - 0.5);
  vec3 bounced = vec3(ray.x + slope.x * 0.05, down + slope.y * 0.012, ray.z);
  bounced = normalize(bounced);
  const float fresnel = 0.06 + 0.5 * pow(1.0 - clamp(down * 6.0, 0.0, 1.0), 4.0);
  vec3 water = vec3(0.003, 0.006, 0.012) + skyColour(bounced, false) * fresnel;
  // The moon's path: sparkles where ripples turn the moon toward the eye.
  const vec3 moon = moonDirection();
  const vec3 glint = normalize(vec3(moon.x, -moon.y, moon.z));
  const float along = dot(normalize(vec3(ray.x, 0.0, ray.z)), normalize(vec3(glint.x, 0.0, glint.z)));
  const float lane = smoothstep(0.996 - 0.02 * down, 1.0, along);
  const float sparkle = smoothstep(0.8, 0.97, valueNoise(point.xz * vec2(1.6, 0.35) * (1.0 + 12.0 * down) + vec2(t * 2.0, -t)));
  water += vec3(1.0, 0.95, 0.82) * lane * sparkle * 0.9;
  return water;
}

void main() {
  const vec3 ray = viewRay(pictureCoordinate);
  colour = vec4(ray.y >= 0.0 ? skyColour(ray, true) : waterColour(ray), 1.0);
}
