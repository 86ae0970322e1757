#version 460
#extension GL_GOOGLE_include_directive : require
// The woman's light scarf: a tapering band of pale silk that leaves her head and streams behind her, swaying on
// its two springs as the clouds' swirl pushes it.
#include "paintingLive.glsl"

const int woman = 1;

vec3 scarfPoint(float s, float scale) {
  const float sway = liveValue(6) * (0.3 + 2.0 * s), lift = liveValue(8) * (0.5 + 3.0 * s);
  return vec3(0.11 + 0.5 * s, 1.595 - 0.12 * s - 0.04 * s * s + lift, -0.06 + 0.07 * s + sway) * scale;
}

void main() {
  const float scale = thingSize(woman).y / 1.626;
  if (scale <= 0.0 || frame.rows[15 + woman].w <= 0.0) discard;
  float nearest = 1e9, along = 0.0;
  vec3 previous = seenAt(thingWorld(woman, scarfPoint(0.0, scale)));
  for (int i = 1; i <= 12; ++i) {
    const float s = float(i) / 12.0;
    const vec3 next = seenAt(thingWorld(woman, scarfPoint(s, scale)));
    if (previous.z > 0.0 && next.z > 0.0) {
      const float width = (0.075 - 0.04 * s) * scale / metresAPixel(next.z);
      const float d = pixelsToSegment(previous.xy, next.xy) - max(width, 0.6);
      if (d < nearest) nearest = d, along = s;
    }
    previous = next;
  }
  if (nearest > 0.0) discard;
  const float sheen = 0.85 + 0.15 * sin(along * 18.0 + liveValue(3));
  colour = vec4(vec3(0.78, 0.86, 0.95) * sheen, 1.0);
}
