#version 460
#extension GL_GOOGLE_include_directive : require
// The derrick on the quay: its boom swinging out over the water and back, the cable with its hook or its load
// swinging below the boom's tip, and the cart carrying the set-down load along the quay.
#include "paintingLive.glsl"

const int quay = 0, derrick = 1;
const float loadHeights[3] = float[3](0.7, 0.9, 0.55);

bool near(vec3 a, vec3 b, float metres) {
  if (a.z <= 0.0 || b.z <= 0.0) return false;
  return pixelsToSegment(a.xy, b.xy) < max(metres / metresAPixel(min(a.z, b.z)), 0.7);
}

void main() {
  const vec3 size = thingSize(derrick);
  const float boom = 0.72 * size.y + liveValue(18);
  const vec3 foot = seenAt(thingWorld(derrick, vec3(0.0, boom, 0.0)));
  const vec3 tipLocal = vec3(liveValue(14), boom + 0.4, liveValue(15));
  const vec3 tip = seenAt(thingWorld(derrick, tipLocal));
  const int phase = int(liveValue(0) + 0.5), kind = clamp(int(liveValue(4)), 0, 2);
  const bool loaded = phase >= 1 && phase <= 6;
  const float quayTop = frame.rows[15 + quay].y + thingSize(quay).y - frame.rows[15 + derrick].y;
  const float lowest = loaded ? quayTop + 0.8 : boom - 1.2;
  const vec3 hookLocal = tipLocal + vec3(liveValue(10), lowest - tipLocal.y, liveValue(11));
  const vec3 hook = seenAt(thingWorld(derrick, hookLocal));
  vec3 drawn = vec3(-1.0);
  if (near(foot, tip, 0.12)) drawn = vec3(0.55, 0.2, 0.12);
  else if (near(tip, hook, 0.02)) drawn = vec3(0.15);
  else if (loaded && near(hook, seenAt(thingWorld(derrick, hookLocal - vec3(0.0, loadHeights[kind], 0.0))), 0.3)) {
    drawn = kind == 0 ? vec3(0.5, 0.36, 0.2) : (kind == 1 ? vec3(0.3, 0.4, 0.5) : vec3(0.62, 0.55, 0.3));
  }
  const float cart = liveValue(2);
  if (drawn.x < 0.0) {
    const vec3 from = seenAt(thingWorld(derrick, vec3(-4.1, quayTop + 0.3, -2.0 + cart)));
    const vec3 to = seenAt(thingWorld(derrick, vec3(-4.1, quayTop + 0.3, -0.8 + cart)));
    if (near(from, to, 0.3)) drawn = liveValue(5) > 0.5 ? vec3(0.45, 0.32, 0.2) : vec3(0.25, 0.25, 0.28);
  }
  if (drawn.x < 0.0) discard;
  colour = vec4(drawn, 1.0);
}
