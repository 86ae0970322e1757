#version 460
#extension GL_GOOGLE_include_directive : require
// The lacemaker's bobbins: sixteen turned wooden bobbins hanging on their threads from the front of the lace
// pillow, each swinging round in a small circle as its eighth of the music plays.
#include "paintingLive.glsl"

const int pillow = 8;

void main() {
  const vec3 pillowSize = thingSize(pillow);
  const float s = max(min(min(pillowSize.x / 0.4, pillowSize.z / 0.24), pillowSize.y / 0.32), 0.0);
  if (s <= 0.0) discard;
  vec3 best = vec3(0.0);
  float nearest = 1e9;
  for (int k = 0; k < 16; ++k) {
    const float across = s * (-0.15 + 0.02 * float(k));
    const vec3 pin = thingWorld(pillow, vec3(across, s * 0.2165, s * 0.095));
    const vec2 swing = vec2(liveValue(2 * k), liveValue(2 * k + 1)) * s;
    const vec3 end = thingWorld(pillow, vec3(across + swing.x, s * 0.06, s * 0.095 + swing.y));
    const vec3 low = thingWorld(pillow, vec3(across + swing.x * 1.1, s * 0.025, s * 0.095 + swing.y * 1.1));
    const vec3 a = seenAt(pin), b = seenAt(end), c = seenAt(low);
    if (a.z <= 0.0 || c.z <= 0.0) continue;
    const float pixel = metresAPixel(c.z);
    const float thread = pixelsToSegment(a.xy, b.xy);
    const float bobbin = pixelsToSegment(b.xy, c.xy) - 0.005 * s / pixel;
    if (thread < 0.6 && c.z < nearest) {
      nearest = c.z;
      best = vec3(0.82, 0.8, 0.72);
    }
    if (bobbin < 0.0 && c.z <= nearest + 0.01) {
      nearest = c.z;
      // Turned wood, its grain and the light along its round side.
      const float shade = 0.55 + 0.45 * clamp(1.0 + bobbin * pixel / (0.005 * s), 0.0, 1.0);
      const vec3 wood = k % 3 == 0 ? vec3(0.45, 0.26, 0.12) : vec3(0.62, 0.4, 0.2);
      best = wood * shade;
    }
  }
  if (nearest >= 1e9) discard;
  colour = vec4(best, 1.0);
}
