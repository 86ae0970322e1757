#version 460
#extension GL_GOOGLE_include_directive : require
// The fountain's jet: a column of white water rising from the island's bowl as high as the low bands carry it, and
// at its top a crown that opens like an umbrella and falls back round the column as a thin bell of water, torn into
// spray at its rim; the sky shows through the bell.
#include "paintingLive.glsl"

const int jet = 1;

float sprayHash(vec2 p) { return fract(sin(dot(floor(p), vec2(12.9898, 78.233))) * 43758.547); }

void main() {
  const float height = clamp(liveValue(0), 0.0, 1.0);
  if (height <= 0.0001) discard;
  const vec3 size = thingSize(jet);
  const float top = (max(size.y, 0.0001) / 6.096 * 4.692) * height;
  // The bell's reach round the column: the jet's box holds it (1.7 times the thing's width over 7.316 each side).
  const float reach = 1.6 * max(size.x, 0.0001) / 7.316 * sqrt(height);
  const vec3 foot = seenAt(thingWorld(jet, vec3(0.0))), crown = seenAt(thingWorld(jet, vec3(0.0, top, 0.0)));
  if (foot.z <= 0.0 || crown.z <= 0.0) discard;
  const float pixel = metresAPixel(foot.z);
  // This pixel in metres on the upright plane through the jet facing the eye: across the column and up it.
  const vec2 pixels = liveSize(), up = (crown.xy - foot.xy) * pixels;
  const float rise = max(length(up), 1e-4);
  const vec2 upright = up / rise, side = vec2(-upright.y, upright.x);
  const vec2 p = (pictureCoordinate - foot.xy) * pixels;
  const float y = dot(p, upright) / rise * top, x = dot(p, side) * pixel;
  float cover = 0.0;
  vec3 water = vec3(0.86, 0.9, 0.93);
  // The column: thin at its foot, swelling a little as it slows toward its top.
  const float column = 0.03 + 0.025 * clamp(y / max(top, 1e-4), 0.0, 1.0);
  if (y >= 0.0 && y <= top && abs(x) < max(column, 0.6 * pixel)) {
    cover = 0.95;
    water = mix(water, vec3(1.0), 1.0 - abs(x) / max(column, 0.6 * pixel));
  }
  // The bell: water thrown out at the top falls back as a parabola, to half the column's height at its rim.
  const float spread = abs(x) / max(reach, 1e-4);
  const float bell = top * (1.0 - 0.5 * spread * spread);
  const float thick = max(0.025 + 0.02 * spread, 0.7 * pixel);
  if (spread <= 1.0 && abs(y - bell) < thick && top > 0.05) {
    const float torn = smoothstep(0.6, 1.0, spread);
    if (sprayHash(gl_FragCoord.xy + floor(top * 40.0)) >= torn * 0.8) cover = max(cover, 0.75 * (1.0 - 0.5 * torn));
  }
  // Spray drifting down inside the bell.
  if (cover <= 0.0 && spread < 0.9 && y < bell && y > 0.45 * top && sprayHash(gl_FragCoord.xy * 1.7 + top * 13.0) > 0.93) {
    cover = 0.45;
  }
  if (cover <= 0.0) discard;
  colour = vec4(water * cover, cover);
}
