#version 460
#extension GL_GOOGLE_include_directive : require
// The toy shop's ten tin toys (things 2 to 11) as the values pose them: the drummer's two sticks (values 0, 1),
// the monkey's cymbals (2), the car's sway (3), the spinning top and its bob (4, 5), the tin plate's wobbling
// rim (15 to 22), the carousel (7, 8), the pecking bird (9), the wheel and its swing (10, 11), the robot's turn
// (12) and the pinwheel (13); and the snow falling before the glass as its clock and drift carry it (31 to 33).
#include "festiveLive.glsl"

const float kPi = 3.14159265;

float px(int thing) { return metresAPixel(max(seenAt(thingWorld(thing, vec3(0.0))).z, 1e-3)); }
bool blob(int thing, vec3 local, float metres) {
  const vec3 s = seenAt(thingWorld(thing, local));
  return s.z > 0.0 && pixelsToSegment(s.xy, s.xy) < max(metres / metresAPixel(s.z), 0.8);
}
bool stick(int thing, vec3 a, vec3 b, float metres) {
  const vec3 sa = seenAt(thingWorld(thing, a)), sb = seenAt(thingWorld(thing, b));
  return sa.z > 0.0 && sb.z > 0.0 && pixelsToSegment(sa.xy, sb.xy) < max(metres / metresAPixel(sa.z), 0.7);
}
vec3 tin(vec3 paint, float wear) { return paint * (0.75 + 0.25 * wear); }

bool toys(out vec3 c) {
  // 0: the drummer, its sticks falling on the drum with its two envelopes.
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0, lift = 1.0 - liveValue(k);
    if (stick(2, vec3(side * 0.06, 0.22, 0.04), vec3(side * 0.03, 0.12 + 0.09 * lift, 0.1), 0.006)) {
      c = vec3(0.85, 0.8, 0.6);
      return true;
    }
  }
  if (blob(2, vec3(0.0, 0.1, 0.06), 0.07)) { c = tin(vec3(0.75, 0.1, 0.08), liveValue(0)); return true; }
  if (blob(2, vec3(0.0, 0.27, 0.0), 0.035)) { c = vec3(0.9, 0.75, 0.6); return true; }
  // 1: the monkey's cymbals clashing.
  const float clash = liveValue(2);
  for (int k = 0; k < 2; ++k) {
    const float side = k == 0 ? -1.0 : 1.0;
    if (blob(3, vec3(side * (0.1 - 0.07 * clash), 0.22, 0.06), 0.035)) { c = vec3(0.9, 0.75, 0.25) * (0.8 + 0.6 * clash); return true; }
  }
  if (blob(3, vec3(0.0, 0.2, 0.0), 0.06)) { c = tin(vec3(0.45, 0.28, 0.15), clash); return true; }
  // 2: the car rocking on its springs.
  if (stick(4, vec3(-0.18, 0.1 + liveValue(3) * 0.2, 0.0), vec3(0.18, 0.1 - liveValue(3) * 0.2, 0.0), 0.06)) {
    c = tin(vec3(0.15, 0.3, 0.65), 0.5);
    return true;
  }
  // 3: the spinning top, its stripes turning.
  const vec3 topAt = thingWorld(5, vec3(0.0, 0.1 + liveValue(5), 0.0));
  const vec3 top = seenAt(topAt);
  if (top.z > 0.0) {
    const vec2 d = (pictureCoordinate - top.xy) * liveSize() * metresAPixel(top.z);
    if (length(d * vec2(1.0, 1.4)) < 0.09) {
      const float stripe = step(0.5, fract((d.x / 0.09 * 1.2 + liveValue(4) / kPi)));
      c = mix(vec3(0.85, 0.15, 0.1), vec3(0.95, 0.85, 0.3), stripe);
      return true;
    }
  }
  // 4: the tin plate, its rim wobbling with the eight bands.
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) / 8.0 * 2.0 * kPi;
    const vec3 rim = vec3(0.17 * cos(a), 0.05 + 0.02 * sin(liveValue(15 + k)) * liveValue(23 + k), 0.17 * sin(a));
    if (blob(6, rim, 0.025)) { c = vec3(0.7, 0.7, 0.75) * (0.6 + 0.6 * liveValue(23 + k)); return true; }
  }
  // 5: the carousel, its horses going round and bobbing.
  for (int k = 0; k < 4; ++k) {
    const float a = liveValue(7) + float(k) * kPi / 2.0;
    const vec3 horse = vec3(0.16 * cos(a), 0.2 + 0.05 * liveValue(8) * sin(a * 2.0), 0.16 * sin(a));
    if (blob(7, horse, 0.035)) { c = k % 2 == 0 ? vec3(0.95, 0.92, 0.85) : vec3(0.8, 0.4, 0.2); return true; }
  }
  if (stick(7, vec3(-0.19, 0.42, 0.0), vec3(0.19, 0.42, 0.0), 0.04)) { c = tin(vec3(0.8, 0.15, 0.15), 0.7); return true; }
  // 6: the bird pecking.
  if (blob(8, vec3(-0.04 - 0.03 * liveValue(9), 0.12 - 0.04 * liveValue(9), 0.0), 0.03)) { c = vec3(0.95, 0.75, 0.1); return true; }
  if (blob(8, vec3(0.0, 0.11, 0.0), 0.05)) { c = tin(vec3(0.2, 0.5, 0.7), liveValue(9)); return true; }
  // 7: the wheel turning and swinging.
  const vec3 hub = vec3(0.0, 0.28, 0.0);
  for (int k = 0; k < 6; ++k) {
    const float a = liveValue(10) + float(k) * kPi / 3.0;
    const vec3 seat = hub + vec3(0.2 * cos(a) + 0.03 * liveValue(11), 0.2 * sin(a), 0.0);
    if (blob(9, seat, 0.028)) { c = k % 2 == 0 ? vec3(0.2, 0.6, 0.3) : vec3(0.9, 0.8, 0.2); return true; }
    if (stick(9, hub, seat, 0.005)) { c = vec3(0.6, 0.6, 0.65); return true; }
  }
  // 8: the robot, its head turned.
  const float turn = liveValue(12);
  if (blob(10, vec3(0.05 * sin(turn), 0.56, 0.0), 0.06)) { c = vec3(0.65, 0.68, 0.72) * (0.8 + 0.2 * cos(turn)); return true; }
  if (stick(10, vec3(0.0, 0.2, 0.0), vec3(0.0, 0.46, 0.0), 0.07)) { c = tin(vec3(0.55, 0.58, 0.62), 0.6); return true; }
  // 9: the pinwheel.
  for (int k = 0; k < 4; ++k) {
    const float a = liveValue(13) + float(k) * kPi / 2.0;
    if (stick(11, vec3(0.0, 0.1, 0.13), vec3(0.045 * cos(a), 0.1 + 0.045 * sin(a), 0.13), 0.01)) {
      c = k % 2 == 0 ? vec3(0.9, 0.2, 0.3) : vec3(0.2, 0.4, 0.9);
      return true;
    }
  }
  return false;
}

void main() {
  // The snow falls before the glass, over the toys.
  float bright = 0.0;
  if (festiveFlake(liveValue(31) * 8.0, 0.05 + 0.2 * liveValue(33), liveValue(32), bright)) {
    colour = vec4(vec3(0.88, 0.9, 0.96) * bright, 1.0);
    return;
  }
  vec3 c;
  if (toys(c)) {
    colour = vec4(c, 1.0);
    return;
  }
  discard;
}
