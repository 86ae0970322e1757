#version 460
#extension GL_GOOGLE_include_directive : require
// Rain on the kitchen's window (thing 1) and the pie on its sill: the grey morning beyond, a film of wet on the glass as thick as the
// wetness (value 0), and in each of ten lanes up to three drops running down, each as far as its age (its lane's
// clock less its stamp) has carried it, with the trail it leaves.
#include "festiveLive.glsl"

// The pie cooling on the sill (thing 8): a golden crust with its lattice, seen from above the sill.
bool pie(out vec3 drawn) {
  const vec3 middle = thingWorld(8, vec3(0.0, thingSize(8).y, 0.0));
  const vec3 seen = seenAt(middle);
  if (seen.z <= 0.0) return false;
  const vec2 d = (pictureCoordinate - seen.xy) * liveSize() * metresAPixel(seen.z) / (0.5 * thingSize(8).x);
  if (length(d * vec2(1.0, 2.6)) > 1.0) return false;
  const float lattice = step(0.82, max(fract((d.x + d.y * 2.6) * 3.0), fract((d.x - d.y * 2.6) * 3.0)));
  drawn = mix(vec3(0.72, 0.46, 0.2), vec3(0.9, 0.66, 0.32), lattice) * (0.8 + 0.2 * liveValue(0));
  return true;
}

void main() {
  vec3 drawn;
  if (pie(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, size.z * 0.5 + 0.005);
  if (met.z <= 0.0) discard;
  const vec2 at = vec2(met.x / size.x + 0.5, met.y / size.y);
  if (any(lessThan(at, vec2(0.05))) || any(greaterThan(at, vec2(0.95)))) discard;
  if (abs(at.x - 0.5) < 0.015 || abs(at.y - 0.5) < 0.015) {
    colour = vec4(0.82, 0.8, 0.74, 1.0);
    return;
  }
  const float wet = liveValue(0);
  vec3 outside = mix(vec3(0.45, 0.5, 0.52), vec3(0.62, 0.66, 0.7), at.y);
  outside = mix(outside, vec3(0.25, 0.32, 0.22), step(at.y, 0.3 + 0.05 * sin(at.x * 11.0)));
  const float streaks = 0.5 + 0.5 * sin(at.x * 180.0 + sin(at.y * 9.0) * 3.0);
  vec3 glass = mix(outside, outside * 0.85 + vec3(0.05), wet * (0.4 + 0.3 * streaks));
  const float pixel = metresAPixel(met.z) / size.x;
  for (int k = 0; k < 10; ++k) {
    const float clock = liveValue(1 + 4 * k);
    const float laneX = 0.08 + 0.84 * (float(k) + 0.5) / 10.0 + 0.02 * sin(float(k) * 3.7);
    for (int d = 0; d < 3; ++d) {
      const float stamp = liveValue(2 + 4 * k + d);
      if (stamp < 0.5) continue;
      const float age = clock - stamp;
      const float y = 0.93 - age * 0.45 - 0.05 * float(d);
      if (y < 0.05) continue;
      const float wobble = 0.006 * sin(y * 40.0 + float(k));
      const float dx = (at.x - laneX - wobble) / max(pixel, 1e-4);
      if (abs(dx) < 4.0 && at.y > y && at.y < 0.93) glass = mix(glass, outside * 1.1, 0.35);
      if (length(vec2(dx, (at.y - y) / max(pixel, 1e-4))) < 6.0) glass = outside * 1.25 + vec3(0.08);
    }
  }
  colour = vec4(glass, 1.0);
}
