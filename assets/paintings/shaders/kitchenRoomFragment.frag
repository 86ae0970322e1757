#version 460
#extension GL_GOOGLE_include_directive : require
// The kitchen lit and moved by the music: ten little lights along the shelf (thing 6) playing their pattern a
// beat at a time, six glints on the copper over it following the music's centre, bursts and flares over the
// oven (thing 3), the wall clock's pendulum (thing 5) kicked by the bass, the rocking chair (thing 7) swinging on
// the beat, and steam from the oven as thick as the air level.
#include "festiveLive.glsl"

const float kPi = 3.14159265;

bool dot3(vec3 world, float metres, out float shade) {
  const vec3 seen = seenAt(world);
  shade = 0.0;
  if (seen.z <= 0.0) return false;
  const float r = max(metres / metresAPixel(seen.z), 1.0), d = pixelsToSegment(seen.xy, seen.xy);
  shade = 1.0 - d / r;
  return d < r;
}

void main() {
  float shade;
  const vec3 shelf = thingSize(6);
  for (int i = 0; i < 10; ++i) {
    const vec3 bulb = thingWorld(6, vec3(-0.45 * shelf.x + 0.1 * shelf.x * float(i), -0.03, shelf.z * 0.5));
    if (dot3(bulb, 0.018, shade)) {
      const float level = clamp(liveValue(7 + i) / 0.035, 0.0, 1.0);
      const vec3 hue = i % 3 == 0 ? vec3(1.0, 0.55, 0.2) : i % 3 == 1 ? vec3(1.0, 0.85, 0.4) : vec3(0.9, 0.3, 0.2);
      colour = vec4(hue * (0.25 + 2.0 * level) * (0.6 + 0.4 * shade), 1.0);
      return;
    }
  }
  for (int k = 0; k < 6; ++k) {
    const vec3 pan = thingWorld(6, vec3(-0.5 * shelf.x + 0.2 * shelf.x * (float(k) + 0.5) / 1.2, 0.12, 0.0));
    if (dot3(pan, 0.07, shade)) {
      const float glint = liveValue(17 + k);
      colour = vec4(vec3(0.55, 0.3, 0.16) * (0.5 + 0.5 * shade) + vec3(1.0, 0.8, 0.5) * glint * pow(shade, 3.0), 1.0);
      return;
    }
  }
  const vec3 oven = thingSize(3);
  for (int j = 0; j < 8; ++j) {
    const float flare = liveValue(29 + j) + (j >= 1 && j <= 6 ? liveValue(22 + j) : 0.0);
    if (flare < 0.01) continue;
    const vec3 spark = thingWorld(3, vec3(-0.4 * oven.x + 0.11 * oven.x * float(j), oven.y + 0.05 + 0.5 * flare, 0.0));
    if (dot3(spark, 0.012 + 0.05 * flare, shade)) {
      colour = vec4(vec3(1.0, 0.7, 0.35) * (0.6 + 3.0 * flare) * shade, 1.0);
      return;
    }
  }
  // Steam rising from the oven's top.
  const float air = liveValue(40);
  if (air > 0.02) {
    const vec3 top = seenAt(thingWorld(3, vec3(0.0, oven.y, 0.0)));
    const vec2 d = (pictureCoordinate - top.xy) * liveSize() * metresAPixel(max(top.z, 1e-3));
    const float puff = sin(d.y * 20.0 + liveValue(1) * 40.0 + sin(d.x * 30.0)) * 0.5 + 0.5;
    if (d.y < 0.0 && d.y > -0.6 * air && abs(d.x + 0.05 * sin(d.y * 8.0)) < 0.08 * puff * air) {
      colour = vec4(vec3(0.86, 0.86, 0.84), 1.0);
      return;
    }
  }
  // The wall clock's pendulum.
  const vec3 clock = thingSize(5);
  const vec3 pivot = thingWorld(5, vec3(0.0, clock.y * 0.7, clock.z * 0.5 + 0.01));
  const float angle = liveValue(39) * 3.0 + liveValue(38) * 2.0;
  const vec3 bob = pivot + vec3(sin(angle), -cos(angle), 0.0) * clock.y * 0.55;
  if (dot3(bob, 0.035, shade)) {
    colour = vec4(vec3(0.8, 0.6, 0.25) * (0.5 + 0.5 * shade) + vec3(0.3) * liveValue(2), 1.0);
    return;
  }
  const vec3 p = seenAt(pivot), b = seenAt(bob);
  if (p.z > 0.0 && pixelsToSegment(p.xy, b.xy) < max(0.006 / metresAPixel(p.z), 0.7)) {
    colour = vec4(0.3, 0.22, 0.12, 1.0);
    return;
  }
  // The rocking chair's runner, swinging with the rocker.
  const vec3 chair = thingSize(7);
  const float tilt = liveValue(5) * liveValue(6) * 0.12 + liveValue(4) * 0.05;
  const vec3 back = thingWorld(7, vec3(0.0, 0.05 + chair.y * 0.9, -chair.z * 0.4 + tilt * chair.y));
  const vec3 seat = thingWorld(7, vec3(0.0, 0.45, -chair.z * 0.35));
  const vec3 s = seenAt(seat), t = seenAt(back);
  if (s.z > 0.0 && pixelsToSegment(s.xy, t.xy) < 0.03 / metresAPixel(s.z)) {
    colour = vec4(vec3(0.36, 0.22, 0.12) * (0.8 + 0.4 * liveValue(0)), 1.0);
    return;
  }
  discard;
}
