#version 460
#extension GL_GOOGLE_include_directive : require
// The spinning top: a turned wooden body with painted bands, standing up as it spins and leaning over as it
// slows, wobbling, precessing, and hopping on the kicks of the music.
#include "paintingLive.glsl"

const int top = 11;

void main() {
  if (frame.rows[15 + top].w <= 0.0) discard;
  const vec3 size = thingSize(top);
  const float sx = max(size.x, size.z) / 0.13, sy = size.y / 0.15;
  const float spin = liveValue(0), precession = liveValue(2), tilt = clamp(liveValue(3), 0.0, 1.45);
  const float hop = max(liveValue(4), 0.0);
  const vec3 base = vec3(liveValue(9), hop, liveValue(10));
  const vec3 axis = vec3(sin(tilt) * cos(precession), cos(tilt), sin(tilt) * sin(precession));
  const vec3 across = normalize(cross(axis, vec3(0.0, 0.0, 1.0)) + vec3(1e-4, 0.0, 0.0));
  const vec3 tip = seenAt(thingWorld(top, base)), crown = seenAt(thingWorld(top, base + axis * 0.147 * sy));
  if (tip.z <= 0.0 || crown.z <= 0.0) discard;
  const vec2 pixels = liveSize(), p = pictureCoordinate * pixels, a = tip.xy * pixels, ab = (crown.xy - tip.xy) * pixels;
  const float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
  // The body's profile: widest two thirds of the way up, narrowing to its stem.
  const float radius = (t < 0.6 ? mix(0.004, 0.063, t / 0.6) : mix(0.063, 0.01, smoothstep(0.6, 0.95, t))) * sx;
  const float d = length(p - (a + ab * t)) * metresAPixel(tip.z);
  if (d > radius) discard;
  const float side = d / max(radius, 1e-5);
  const float band = step(0.5, fract(t * 6.0 + spin * 0.05));
  const vec3 wood = mix(vec3(0.55, 0.3, 0.14), vec3(0.7, 0.16, 0.12), band);
  colour = vec4(wood * (1.0 - 0.45 * side * side), 1.0);
}
