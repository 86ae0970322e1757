#version 460
// The frosty field at dawn, drawn once a band at a time and kept: a stubble field white with hoar frost
// stretching to a dark line of woods under a rose and gold sky, the low sun ahead lighting the frost's glints
// and laying a warm haze over the distance. Detail fades with distance so the far field stays quiet.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 16
#include "turkeysScene.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The woods on the horizon: their top's height above the horizon along an azimuth, ragged crowns of bare trees
// with a few spruces standing out.
float woodsTop(float azimuth) {
  const float crowns = 0.026 + 0.03 * fbm(vec2(azimuth * 7.0, 3.1), 4) + 0.008 * fbm(vec2(azimuth * 90.0, 1.7), 2);
  const float column = floor(azimuth * 160.0);
  const float cell = fract(azimuth * 160.0) - 0.5;
  const float tall = hash12(vec2(column, 7.0));
  const float spruce = (0.008 + 0.018 * tall) * max(0.0, 1.0 - abs(cell) * 2.2) * step(0.45, tall) *
                       (0.85 + 0.15 * sin(azimuth * 4000.0));
  return crowns + spruce;
}

vec3 sky(vec3 direction) {
  vec3 colour = dawnSky(direction);
  const float azimuth = atan(direction.x, direction.z);
  const float top = woodsTop(azimuth);
  const float woods = smoothstep(top + 0.0015, top - 0.0015, direction.y);
  // The woods are hazy purple, their crowns lit at the rim where the sun stands behind them.
  const float sunward = pow(max(dot(normalize(direction.xz), normalize(sunDirection().xz)), 0.0), 30.0);
  const float rim = smoothstep(top - 0.006, top, direction.y) * sunward;
  const vec3 woodsColour = mix(vec3(0.11, 0.09, 0.15), vec3(0.3, 0.2, 0.2), sunward) + kSunLight * rim * 0.6;
  colour = mix(colour, woodsColour, woods);
  // Mist lying in the woods' feet.
  colour = mix(colour, hazeColour(direction), 0.6 * smoothstep(0.014, 0.0, direction.y));
  return colour;
}

// Ice crystals that catch the sun: a few points a cell, each a tiny spot whatever the cell's size on screen.
float glints(vec2 p, float footprint) {
  const vec2 cell = floor(p);
  const vec2 spot = cell + vec2(hash12(cell), hash12(cell + 17.0));
  const float chosen = step(0.88, hash12(cell + 5.0));
  return chosen * smoothstep(footprint * 1.5, 0.0, length(p - spot));
}

vec3 ground(vec3 direction) {
  const vec3 eye = eyePoint();
  const float t = eye.y / max(-direction.y, 1e-4);
  const vec2 p = eye.xz + direction.xz * t;
  const float detail = exp(-t / 18.0);
  // The ground's width of one pixel here, for the glints.
  const float footprint = t * 2.0 * tanHalfFov() / pictureSize().y / max(-direction.y / length(direction), 0.02);

  // Where the frost lies thick, where the stubble shows through, the old furrows across the field, and the
  // tufts of grass standing up white.
  const float patches = fbm(p * 0.3, 4);
  const float tufts = fbm(p * vec2(2.5, 4.0), 4);
  const float blades = fbm(p * vec2(38.0, 9.0), 2);
  const float furrows = 0.5 + 0.5 * sin(p.y * 1.7 + 5.0 * fbm(p * 0.4, 2));
  const float frost = clamp(frostCover() * (0.55 + 1.1 * (patches - 0.5)) + 0.3 * (furrows - 0.5) * detail, 0.0, 1.0);
  const vec3 stubble = mix(vec3(0.11, 0.09, 0.05), vec3(0.25, 0.21, 0.12), tufts);
  const vec3 rime = mix(vec3(0.6, 0.66, 0.8), vec3(0.86, 0.88, 0.95), blades);
  const float cover = clamp(mix(frost, frost * (0.6 + 0.8 * blades) * (0.7 + 0.6 * tufts), detail), 0.0, 1.0);
  const vec3 albedo = mix(stubble, rime, cover);

  // A grazing sun: the tufts' sunward faces lit warm, their long shadows cold; the flat frost between them
  // takes the blue of the sky.
  const float lit = mix(0.45, smoothstep(0.35, 0.75, tufts + 0.25 * blades), detail);
  vec3 colour = albedo * (kSkyLight * 0.6 + kSunLight * 0.55 * lit);

  const float forwardScatter = pow(max(dot(direction, sunDirection()), 0.0), 3.0);
  colour += vec3(1.0, 0.9, 0.8) * glints(p * 9.0, footprint * 9.0) * (0.3 + 2.0 * forwardScatter) * cover * detail;
  // The sheen of the whole frosted sheet toward the sun.
  const vec3 mirrored = reflect(direction, vec3(0.0, 1.0, 0.0));
  colour += kSunLight * 0.35 * pow(max(dot(mirrored, sunDirection()), 0.0), sunSharpness() * 6.0) * cover;
  return withHaze(colour, direction, t);
}

void main() {
  const vec3 direction = viewRay(screenOf(pictureCoordinate));
  vec3 picture = direction.y >= 0.0 ? sky(direction) : ground(direction);
  // Where the field meets the sky the two are blended across a hair of a pixel.
  if (abs(direction.y) < 0.002) picture = mix(ground(vec3(direction.x, -0.002, direction.z)), sky(direction),
                                              smoothstep(-0.002, 0.002, direction.y));
  colour = vec4(picture, 1.0);
}
