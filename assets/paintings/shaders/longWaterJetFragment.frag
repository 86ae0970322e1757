#version 460
#extension GL_GOOGLE_include_directive : require
// The fountain's jet: a column of white water rising from the bowl as high as the low bands carry it, a burst at its
// top, and round it a bell of water thrown out from the crown that falls back to the island, streaming, thin and
// glassy where it is seen face on, bright along its outline where the eye looks through it edgewise, and torn into
// drops and spray where it lands. The sunny side is bright, the far side a shade greyer.
#include "paintingLive.glsl"

const int jet = 1;

float sprayHash(vec2 p) { return fract(sin(dot(floor(p), vec2(12.9898, 78.233))) * 43758.547); }

// How much water the eye looks through at (x, y) metres from the bowl's lip (across, up), for a jet of height
// `top` whose bell reaches `reach` round it and lands at `landing` (below the lip); `pixel` is a traced pixel's
// metres and `drawn` the metres of a pixel of the picture the jet is drawn on. Each outline covers its share of the
// drawn pixel it crosses, so that the enlarged picture shows it smooth rather than stepped.
float jetCover(float x, float y, float top, float reach, float landing, float pixel, float drawn, float seed) {
  float cover = 0.0;
  // The column, thin at its foot and swelling a little as it slows toward its top.
  const float column = max(0.05 + 0.04 * clamp(y / top, 0.0, 1.0), 0.6 * pixel);
  const float upright = 0.5 * (top + 0.05);
  cover = 0.95 * stripCover(x, column, drawn) * stripCover(y - (upright - 0.05), upright, drawn);
  // The burst just under the top, where the water stalls and spreads.
  const float burst = max(0.12 + 0.1 * reach, pixel), fromBurst = length(vec2(x, y - top + burst));
  cover = max(cover, 0.9 * (1.0 - 0.5 * min(fromBurst / burst, 1.0)) * stripCover(fromBurst, burst, drawn));
  // The bell: a parabola from the crown down to the island; its half width at this height.
  const float fall = max(top - landing, 1e-3), below = clamp((top - y) / fall, 0.0, 1.0);
  const float halfWidth = reach * sqrt(below);
  if (y >= landing - drawn && y <= top + drawn && abs(x) < halfWidth + drawn) {
    const float across = clamp(abs(x) / max(halfWidth, 1e-4), 0.0, 1.0);
    // Looking through a thin shell: the path in the water grows toward the outline.
    float sheet = 0.22 / sqrt(max(1.0 - across * across, 0.05));
    // The sheet runs in streams from the crown, and tears into drops in its lower third.
    const float stream = sprayHash(vec2(asin(across * sign(x)) * 9.0 / max(pixel * 20.0, 0.3), seed));
    sheet *= 0.65 + 0.5 * stream;
    const float torn = smoothstep(0.55, 1.0, below);
    if (sprayHash(vec2(x, y) / max(pixel, 1e-4) + seed) < 0.75 * torn) sheet *= 0.25;
    // Its outline and its foot on the island, each over the drawn pixel it crosses.
    const float inside = stripCover(x, halfWidth, drawn) * stripCover(y - 0.5 * (top + landing), 0.5 * fall, drawn);
    cover = max(cover, min(sheet, 0.85) * inside);
  }
  // Spray where the bell lands: a soft cloud at the island and the drops thrown from it, kept within the jet's box
  // (1.7 of its 1.6 reaches round the column).
  const float landed = exp(-pow((y - landing) / max(0.18 * reach + 2.0 * pixel, 1e-3), 2.0));
  const float ring = smoothstep(1.05 * reach, 0.8 * reach, abs(x));
  cover = max(cover, 0.45 * landed * ring);
  const float aloft = smoothstep(landing + 0.6 * reach, landing, y) * step(landing - 0.1, y);
  if (abs(x) < 1.05 * reach && sprayHash(vec2(x, y) / max(1.5 * pixel, 1e-4) + seed * 1.7) > 1.0 - 0.25 * aloft) {
    cover = max(cover, 0.7);
  }
  return cover;
}

void main() {
  const float height = clamp(liveValue(0), 0.0, 1.0);
  if (height <= 0.0001) discard;
  const vec3 size = thingSize(jet);
  const float top = (max(size.y, 0.0001) / 6.096 * 4.692) * height;
  // The bell's reach round the column: the jet's box holds it (1.7 times the thing's width over 7.316 each side).
  const float reach = 1.6 * max(size.x, 0.0001) / 7.316 * sqrt(height);
  // It lands on the island's rim, 0.3 m above the water.
  const float landing = min(0.3 - frame.rows[15 + jet].y, 0.0);
  const vec3 foot = seenAt(thingWorld(jet, vec3(0.0))), above = seenAt(thingWorld(jet, vec3(0.0, 1.0, 0.0)));
  if (foot.z <= 0.0 || above.z <= 0.0) discard;
  const float pixel = metresAPixel(foot.z);
  // This pixel in metres on the upright plane through the jet facing the eye: across the column and up it.
  const vec2 pixels = liveSize(), up = (above.xy - foot.xy) * pixels;
  const vec2 upright = up / max(length(up), 1e-4), side = vec2(-upright.y, upright.x);
  const vec2 p = (pictureCoordinate - foot.xy) * pixels;
  const float x = dot(p, side) * pixel, y = dot(p, upright) * pixel;
  const float seed = floor(top * 40.0);
  const float cover = jetCover(x, y, top, reach, landing, pixel, pixel * max(live.info.y, 1.0), seed);
  if (cover <= 0.0) discard;
  // The sun's side of the water is brightest.
  const float azimuth = frame.rows[3].x;
  const vec3 sunAside = seenAt(frame.rows[15 + jet].xyz + vec3(sin(azimuth), 0.0, -cos(azimuth)));
  const float sunward = sunAside.z > 0.0 ? sign(dot((sunAside.xy - foot.xy) * pixels, side)) : 0.0;
  const float lit = clamp(0.5 + 0.5 * sunward * x / max(reach, 0.1), 0.0, 1.0);
  const vec3 water = mix(vec3(0.7, 0.77, 0.84), vec3(0.97, 0.98, 0.97), lit);
  colour = vec4(water * cover, cover);
}
