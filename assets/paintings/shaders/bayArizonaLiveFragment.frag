#version 460
#extension GL_GOOGLE_include_directive : require
// The bay window in Arizona: beyond the panes the luminarias along the track, whose eight lights follow the eight
// parts of the music's bands; the tree's lights turn with the beat.
#include "bayWindow.glsl"

// The candle glowing through luminaria g's paper where this pixel shows it, brighter with its band light.
bool luminariaDrawn(int g, out vec3 drawn) {
  const vec3 foot = bayLuminaria(g);
  const vec3 seen = seenAt(foot + vec3(0.0, 0.09, 0.0));
  if (seen.z <= 0.0) return false;
  const vec2 size = liveSize();
  const vec2 d = (pictureCoordinate - seen.xy) * size * metresAPixel(seen.z);
  if (abs(d.x) > 0.08 + 0.3 * metresAPixel(seen.z) || abs(d.y) > 0.09 + 0.3 * metresAPixel(seen.z)) return false;
  const float light = liveValue(9 + g);
  drawn = vec3(1.0, 0.62, 0.28) * (0.35 + 2.2 * light) * (1.0 - 0.4 * max(d.y, 0.0) / 0.09);
  return true;
}

void main() {
  vec3 drawn;
  float lights = 0.0;
  for (int g = 0; g < 8; ++g) lights += liveValue(9 + g) / 8.0;
  if (treeDrawn(0.25 + 0.5 * lights, liveValue(6), liveValue(7), liveValue(2), drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  if (!throughPanes()) discard;
  for (int g = 0; g < 8; ++g) {
    if (luminariaDrawn(g, drawn)) {
      colour = vec4(drawn, 1.0);
      return;
    }
  }
  discard;
}
