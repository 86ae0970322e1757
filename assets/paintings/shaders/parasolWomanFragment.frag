#version 460
#extension GL_GOOGLE_include_directive : require
// The woman's veil: a narrow length of white gauze that leaves her hat at the side of her head and streams out
// behind her, swaying on its two springs as the clouds' swirl pushes it. Ripples run along it while the music
// plays, it narrows and thins toward its loose end, and the sky shows through it.
#include "paintingLive.glsl"

const int woman = 1;

vec3 veilPoint(float s, float scale) {
  const float sway = liveValue(6) * (0.3 + 2.0 * s), lift = liveValue(8) * (0.5 + 3.0 * s);
  const float ripple = (0.004 + 0.03 * clamp(liveValue(0), 0.0, 1.0)) * s * sin(11.0 * s - liveValue(3));
  return vec3(0.11 + 0.5 * s, 1.595 - 0.12 * s - 0.04 * s * s + lift + ripple, -0.06 + 0.07 * s + sway) * scale;
}

void main() {
  const float scale = thingSize(woman).y / 1.626;
  if (scale <= 0.0 || frame.rows[15 + woman].w <= 0.0) discard;
  float nearest = 1e9, along = 0.0, pixel = 1.0;
  vec3 previous = seenAt(thingWorld(woman, veilPoint(0.0, scale)));
  for (int i = 1; i <= 16; ++i) {
    const float s = float(i) / 16.0;
    const vec3 next = seenAt(thingWorld(woman, veilPoint(s, scale)));
    if (previous.z > 0.0 && next.z > 0.0) {
      // Half its width, in pixels: the gauze gathers at the hat and fans a little where it flutters.
      const float flutter = 1.0 + 0.25 * sin(17.0 * s - liveValue(5));
      const float wide = (0.032 - 0.02 * s) * flutter * scale / metresAPixel(next.z);
      const float d = (pixelsToSegment(previous.xy, next.xy) - max(wide, 0.6)) / max(wide, 0.6);
      if (d < nearest) nearest = d, along = s, pixel = max(wide, 0.6);
    }
    previous = next;
  }
  // Soft at its edges over about a pixel, and thinner toward its end.
  const float cover = (0.84 - 0.4 * along) * clamp(-nearest * pixel + 0.5, 0.0, 1.0);
  if (cover <= 0.0) discard;
  const float sheen = 0.82 + 0.18 * sin(along * 23.0 - liveValue(3));
  colour = vec4(vec3(0.95, 0.95, 0.92) * sheen * cover, cover);
}
