#version 460
#extension GL_GOOGLE_include_directive : require
// The kettle's steam: puffs that leave the spout, rise and drift as they thin, more and stronger as the whole
// spread of the music swells; the rock of the bass sways their start.
#include "paintingLive.glsl"

const int kettle = 1;

void main() {
  const vec3 size = thingSize(kettle);
  const float strength = clamp(liveValue(4), 0.0, 1.0), presence = clamp(liveValue(5), 0.0, 1.0);
  if (presence <= 0.001) discard;
  const float rock = clamp(liveValue(0), -1.0, 1.0), time = liveValue(7);
  const float e = size.y / 1.35, base = 0.52 * e + 0.04, along = -0.45 * size.z;
  float densest = 0.0;
  for (int i = 0; i < 6; ++i) {
    const float age = fract(time * 0.6 + float(i) / 6.0);
    const vec3 spout = vec3(0.18 + 0.02 * rock, base + 0.1, along);
    const vec3 puff = spout + vec3(0.08 * age + 0.03 * sin(float(i) * 2.3 + time), 0.35 * age * (0.5 + strength), 0.0);
    const vec3 seen = seenAt(thingWorld(kettle, puff));
    if (seen.z <= 0.0) continue;
    const float radius = max((0.015 + 0.06 * age) / metresAPixel(seen.z), 1.5);
    const float d = length((pictureCoordinate - seen.xy) * liveSize());
    densest = max(densest, (1.0 - smoothstep(0.3 * radius, radius, d)) * (1.0 - age) * presence * (0.3 + 0.7 * strength));
  }
  // Without blending the steam is drawn as a thinning stipple, denser where it is thicker.
  const float grain = fract(sin(dot(floor(gl_FragCoord.xy), vec2(12.9898, 78.233))) * 43758.547);
  if (densest < 0.05 || grain > densest) discard;
  colour = vec4(vec3(0.86, 0.86, 0.84), 1.0);
}
