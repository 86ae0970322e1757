#version 460
#extension GL_GOOGLE_include_directive : require
// The night office's desk: the little radio's seven band lights and the bell-lamp's pool of light, which comes on
// with the music, pulses with the beat and flashes on a burst of onsets. The pool is light added to the desk's own
// as the compose pass lit it, falling off smoothly from under the lamp, so that it has no edge and no rings.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"

// The pool's warm light at its middle with the light fully on, before the beat's pulse and the flash.
const vec3 poolLight = vec3(1.0, 0.86, 0.6) * 0.4;

void main() {
  const vec3 desk = thingSize(3);
  const float first = clamp(liveValue(37), 0.0, 1.0), second = clamp(liveValue(39), 0.0, 1.0);
  const float pulse = liveValue(41), flash = liveValue(42);
  vec3 drawn = vec3(0.0);
  bool any = false;
  // The radio's lights, a row of seven small lamps along the desk's back edge.
  for (int g = 0; g < 7; ++g) {
    const vec3 at = seenAt(thingWorld(3, vec3((float(g) - 3.0) * 0.035 - desk.x * 0.3, desk.y + 0.03, -desk.z * 0.35)));
    if (at.z <= 0.0) continue;
    const float r = 0.009 / metresAPixel(at.z);
    const float d = length((pictureCoordinate - at.xy) * liveSize());
    if (d < max(r, 1.0)) {
      const float level = clamp(liveValue(g), 0.0, 1.0);
      drawn = mix(vec3(0.12, 0.1, 0.08), vec3(1.0, 0.72, 0.3), level * first);
      any = true;
    }
  }
  // The pool of the lamp on the desk's top, warm and soft.
  const vec3 lamp = seenAt(thingWorld(3, vec3(desk.x * 0.25, desk.y, 0.0)));
  if (!any && lamp.z > 0.0 && second > 0.0) {
    const float reach = 0.22 / metresAPixel(lamp.z);
    const float d = length((pictureCoordinate - lamp.xy) * liveSize() * vec2(1.0, 2.6));
    const float glow = second * (0.55 + 0.25 * pulse + 0.6 * sin(3.14159 * flash));
    if (d < reach && glow > 0.02) {
      const float fall = 1.0 - d / reach;
      drawn = filmShoulder(composedLight(pictureCoordinate) + poolLight * glow * fall * fall);
      any = true;
    }
  }
  if (!any) discard;
  colour = vec4(drawn, 1.0);
}
