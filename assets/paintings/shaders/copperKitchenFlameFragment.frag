#version 460
#extension GL_GOOGLE_include_directive : require
// The stove's flame: a blue root and a yellow tongue that leans with the low middle of the music against the
// middle, flickering, its tip glowing brighter with the high bands.
#include "paintingLive.glsl"

const int stove = 9;

void main() {
  const float c = max(thingSize(stove).y, 0.01) / 0.34;
  const float lean = clamp(liveValue(0), -1.0, 1.0), glow = clamp(liveValue(2), 0.0, 1.0);
  const float level = clamp(liveValue(3), 0.0, 1.0);
  const vec3 root = seenAt(thingWorld(stove, vec3(0.0, 0.06 * c, 0.0)));
  const float tall = (0.06 + 0.1 * level + 0.04 * glow) * c;
  const vec3 tip = seenAt(thingWorld(stove, vec3(0.05 * lean * c, 0.06 * c + tall, 0.0)));
  if (root.z <= 0.0 || tip.z <= 0.0) discard;
  const vec2 size = liveSize(), p = pictureCoordinate * size, a = root.xy * size, b = tip.xy * size;
  const vec2 ab = b - a;
  const float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  const float width = 0.025 * c / metresAPixel(root.z) * (1.0 - t) * (0.4 + 1.6 * t) + 0.8;
  const float d = length(p - (a + ab * t));
  if (d > width) discard;
  const float core = 1.0 - d / width;
  const vec3 blue = vec3(0.25, 0.4, 1.0), yellow = vec3(1.0, 0.78, 0.32), white = vec3(1.0, 0.96, 0.86);
  vec3 flame = mix(blue, yellow, smoothstep(0.05, 0.35, t));
  flame = mix(flame, white, core * core * (0.4 + 0.6 * glow));
  colour = vec4(flame * (0.8 + 0.4 * core), 1.0);
}
