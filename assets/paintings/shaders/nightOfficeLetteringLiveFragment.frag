#version 460
#extension GL_GOOGLE_include_directive : require
// The night office's lettering on the desk's front: a line of light that draws the sound's steady trace across
// the 22 letter places, bright while the first light is on.
#include "paintingLive.glsl"

void main() {
  const vec3 desk = thingSize(3);
  const float light = clamp(liveValue(37), 0.0, 1.0);
  if (light <= 0.0) discard;
  const float f = 0.42 * desk.y, c = 0.5 * desk.y, front = desk.z / 2.0 + 0.002;
  const float middle = c + 0.52 * f;
  float nearestPixels = 1e9;
  for (int m = 0; m < 21; ++m) {
    const float x0 = (-0.38 + 0.76 * float(m) / 21.0) * desk.x, x1 = (-0.38 + 0.76 * float(m + 1) / 21.0) * desk.x;
    const vec3 a = seenAt(thingWorld(3, vec3(x0, middle + 0.04 * liveValue(7 + m), front)));
    const vec3 b = seenAt(thingWorld(3, vec3(x1, middle + 0.04 * liveValue(8 + m), front)));
    if (a.z <= 0.0 || b.z <= 0.0) continue;
    nearestPixels = min(nearestPixels, pixelsToSegment(a.xy, b.xy));
  }
  if (nearestPixels > 1.4) discard;
  colour = vec4(vec3(0.55, 0.9, 1.0) * light * (1.0 - 0.4 * nearestPixels / 1.4), 1.0);
}
