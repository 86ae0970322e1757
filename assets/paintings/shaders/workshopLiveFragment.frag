#version 460
#extension GL_GOOGLE_include_directive : require
// The workshop's tools at work and the sky at its windows: the northern lights waving in the three windows
// (things 7 to 9), swelling while music plays, the lathe's turning piece (thing 1), the saw's blade (thing 2), the sewing
// needle and the grindstone (thing 3), the hammer striking the anvil (thing 6) on the beat, and a little tin
// bird that runs along the sewing bench to the melody's place.
#include "festiveLive.glsl"

const float kPi = 3.14159265;

// A disc standing on a thing's top, facing the eye's way along +z: true with the point's angle and radius (0..1).
bool onDisc(int thing, vec3 centre, float radius, out vec2 polar) {
  const vec3 met = frontMet(thing, centre.z);
  polar = vec2(0.0);
  if (met.z <= 0.0) return false;
  const vec2 d = met.xy - centre.xy;
  const float r = length(d) / radius;
  polar = vec2(atan(d.y, d.x), r);
  return r < 1.0;
}

vec3 aurora(vec2 at) {
  // A calm glow stays at the windows through a silence; the music swells it.
  const float clock = liveValue(11), lights = max(liveValue(12), 0.3);
  vec3 sky = mix(vec3(0.05, 0.07, 0.16), vec3(0.02, 0.03, 0.08), at.y);
  const float curtain = sin(at.x * 7.0 + clock * 3.0 + sin(at.x * 3.0 - clock * 1.7) * 1.5);
  const float band = exp(-pow((at.y - 0.55 - 0.12 * curtain) / 0.16, 2.0));
  sky += lights * band * mix(vec3(0.1, 0.9, 0.45), vec3(0.5, 0.2, 0.8), smoothstep(0.4, 0.9, at.y)) * (0.6 + 0.4 * sin(at.x * 40.0 + clock * 9.0));
  if (at.y < 0.18 + 0.03 * sin(at.x * 9.0)) sky = vec3(0.55, 0.6, 0.7) * (0.4 + at.y);
  return sky;
}

void main() {
  vec2 polar;
  // The lathe's piece: a turned spindle with rings that run round as it turns.
  const vec3 lathe = thingSize(1);
  if (onDisc(1, vec3(-0.2, lathe.y + 0.12, lathe.z * 0.5 + 0.01), 0.09, polar)) {
    const float rings = step(0.5, fract(polar.y * 4.0 + liveValue(2) / (2.0 * kPi)));
    colour = vec4(mix(vec3(0.55, 0.36, 0.2), vec3(0.72, 0.52, 0.3), rings) * (0.7 + 0.3 * cos(polar.x)), 1.0);
    return;
  }
  // The saw's round blade, its teeth turning.
  const vec3 saw = thingSize(2);
  if (onDisc(2, vec3(0.1, saw.y + 0.14, saw.z * 0.5 + 0.01), 0.15, polar)) {
    const float teeth = fract((polar.x + liveValue(3)) / (2.0 * kPi) * 24.0);
    if (polar.y > 0.88 && teeth > polar.y * 0.9) discard;
    colour = vec4(vec3(0.62, 0.64, 0.68) * (0.6 + 0.4 * polar.y) + vec3(0.15) * step(0.92, fract(polar.x * 3.0 + liveValue(3))), 1.0);
    return;
  }
  // The grindstone at the sewing bench's end, and the needle bobbing over the cloth.
  const vec3 bench = thingSize(3);
  if (onDisc(3, vec3(0.45, bench.y + 0.13, bench.z * 0.5 + 0.01), 0.12, polar)) {
    const float grit = 0.8 + 0.2 * fract(sin(floor((polar.x + liveValue(10)) * 8.0) * 43.7) * 913.1);
    colour = vec4(vec3(0.55, 0.5, 0.44) * grit * (polar.y > 0.25 ? 1.0 : 0.5), 1.0);
    return;
  }
  const vec3 needleTop = thingWorld(3, vec3(-0.2, bench.y + 0.22, 0.0));
  const vec3 needleTip = needleTop - vec3(0.0, 0.07 + 0.03 * sin(liveValue(4)), 0.0);
  const vec3 top = seenAt(needleTop), tip = seenAt(needleTip);
  if (top.z > 0.0 && pixelsToSegment(top.xy, tip.xy) < max(0.004 / metresAPixel(top.z), 0.8)) {
    colour = vec4(0.85, 0.85, 0.9, 1.0);
    return;
  }
  // The hammer over the anvil, raised between beats and striking on them.
  const vec3 anvil = thingSize(6);
  const float raise = 1.0 - liveValue(8);
  const vec3 pivot = thingWorld(6, vec3(-0.3, anvil.y + 0.05, 0.0));
  const float a = 0.2 + 1.1 * raise;
  const vec3 head = pivot + vec3(0.32 * cos(a), 0.32 * sin(a) - 0.02, 0.0);
  const vec3 p = seenAt(pivot), hd = seenAt(head);
  if (p.z > 0.0) {
    const float px = metresAPixel(p.z);
    if (pixelsToSegment(hd.xy, hd.xy) < 0.035 / px) {
      colour = vec4(vec3(0.2, 0.2, 0.22) + vec3(1.0, 0.6, 0.2) * liveValue(7) * 0.5, 1.0);
      return;
    }
    if (pixelsToSegment(p.xy, hd.xy) < 0.012 / px) {
      colour = vec4(0.4, 0.26, 0.14, 1.0);
      return;
    }
  }
  // The tin bird on the sewing bench, at the melody's place, fading when no melody is followed.
  if (liveValue(6) < 0.95) {
    const vec3 bird = thingWorld(3, vec3(-0.5 + liveValue(5), bench.y + 0.03 + 0.02 * liveValue(0), bench.z * 0.3));
    const vec3 b = seenAt(bird);
    if (b.z > 0.0 && pixelsToSegment(b.xy, b.xy) < 0.03 / metresAPixel(b.z)) {
      colour = vec4(mix(vec3(0.8, 0.2, 0.15), vec3(0.3, 0.25, 0.2), liveValue(6)), 1.0);
      return;
    }
  }
  // The three windows.
  for (int w = 7; w <= 9; ++w) {
    const vec3 size = thingSize(w);
    const vec3 met = frontMet(w, size.z * 0.5 + 0.005);
    if (met.z <= 0.0) continue;
    const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
    if (any(lessThan(at, vec2(0.06))) || any(greaterThan(at, vec2(0.94)))) continue;
    if (abs(at.x - 0.5) < 0.02 || abs(at.y - 0.5) < 0.015) {
      colour = vec4(0.2, 0.13, 0.07, 1.0);
      return;
    }
    colour = vec4(aurora(vec2(at.x + float(w - 7), at.y)), 1.0);
    return;
  }
  discard;
}
