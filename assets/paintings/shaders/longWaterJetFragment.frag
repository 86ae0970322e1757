#version 460
#extension GL_GOOGLE_include_directive : require
// The fountain's jet: a column of white water rising from the jet's basin as high as the low bands carry it,
// thinning and breaking into spray at its top.
#include "paintingLive.glsl"

const int jet = 1;

void main() {
  const float height = clamp(liveValue(0), 0.0, 1.0);
  if (height <= 0.0001) discard;
  const vec3 size = thingSize(jet);
  const float top = (max(size.y, 0.0001) / 6.096 * 4.692) * height;
  const vec3 a = seenAt(thingWorld(jet, vec3(0.0, 0.0, 0.0))), b = seenAt(thingWorld(jet, vec3(0.0, top, 0.0)));
  if (a.z <= 0.0 || b.z <= 0.0) discard;
  const vec2 pixels = liveSize(), p = pictureCoordinate * pixels, pa = p - a.xy * pixels, ba = (b.xy - a.xy) * pixels;
  const float t = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
  const float width = (0.06 * (1.0 - 0.6 * t) + 0.12 * smoothstep(0.8, 1.0, t)) / metresAPixel(a.z) + 0.6;
  const float d = length(pa - ba * t);
  if (d > width) discard;
  const float spray = fract(sin(dot(floor(gl_FragCoord.xy), vec2(12.9898, 78.233))) * 43758.547);
  if (t > 0.8 && spray > 1.0 - (t - 0.8) * 3.0) discard;
  colour = vec4(mix(vec3(0.78, 0.84, 0.88), vec3(0.97), 1.0 - d / width), 1.0);
}
