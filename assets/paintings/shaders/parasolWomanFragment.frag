#version 460
#extension GL_GOOGLE_include_directive : require
// The woman's veil: a narrow length of white gauze that leaves her hat at the side of her head and streams out
// behind her, swaying on its two springs as the clouds' swirl pushes it. Ripples run along it while the music
// plays, it narrows and thins toward its loose end, and the sky shows through it. Drawn on a picture smaller than
// the painting's, its edge stays a pixel of that picture soft, so that where it is thinner than a pixel it thins
// to a faint line rather than breaking into dots; and her figure and parasol, where nearer, hide it. Her draw
// replaces what the clouds' draw left at its pixels, so the veil lays itself over the sky there as that draw
// drew it, from her copy of the clouds' values (10 to 22): laid over nothing, its faint loose end would wipe the
// cloud away and leave pieces of bare sky in its place.
#include "paintingLive.glsl"
#include "parasolFigure.glsl"
#include "parasolSky.glsl"

const int woman = 1;

vec3 veilPoint(float s, float scale) {
  const float sway = liveValue(6) * (0.3 + 2.0 * s), lift = liveValue(8) * (0.5 + 3.0 * s);
  const float ripple = (0.004 + 0.03 * clamp(liveValue(0), 0.0, 1.0)) * s * sin(11.0 * s - liveValue(3));
  return vec3(0.11 + 0.5 * s, 1.595 - 0.12 * s - 0.04 * s * s + lift + ripple, -0.06 + 0.07 * s + sway) * scale;
}

void main() {
  const float scale = thingSize(woman).y / 1.626;
  if (scale <= 0.0 || frame.rows[15 + woman].w <= 0.0) discard;
  const float drawnPixel = max(live.info.y, 1.0);
  float nearest = 1e9, along = 0.0, pixel = 1.0, depth = 0.0;
  vec3 previous = seenAt(thingWorld(woman, veilPoint(0.0, scale)));
  const vec2 size = liveSize();
  for (int i = 1; i <= 16; ++i) {
    const float s = float(i) / 16.0;
    const vec3 next = seenAt(thingWorld(woman, veilPoint(s, scale)));
    if (previous.z > 0.0 && next.z > 0.0) {
      // Where along the piece this pixel lies, so that the width and the sheen run on smoothly from piece to piece
      // rather than stepping at each piece's end.
      const vec2 from = (pictureCoordinate - previous.xy) * size, piece = (next.xy - previous.xy) * size;
      const float t = clamp(dot(from, piece) / max(dot(piece, piece), 1e-6), 0.0, 1.0);
      const float here = s - (1.0 - t) / 16.0;
      // Half its width, in pixels: the gauze gathers at the hat and fans a little where it flutters.
      const float flutter = 1.0 + 0.25 * sin(17.0 * here - liveValue(5));
      const float wide = (0.032 - 0.02 * here) * flutter * scale / metresAPixel(mix(previous.z, next.z, t));
      const float d = length(from - piece * t) - wide;
      if (d < nearest) nearest = d, along = here, pixel = wide, depth = mix(previous.z, next.z, t);
    }
    previous = next;
  }
  // Soft at its edges over a drawn pixel; a veil narrower than that covers its share of the pixel.
  const float thin = clamp(2.0 * pixel / drawnPixel, 0.0, 1.0);
  const float cover = (0.84 - 0.4 * along) * thin * clamp(0.5 - nearest / drawnPixel, 0.0, 1.0);
  if (cover <= 0.01) discard;
  const vec3 eye = frame.rows[0].xyz, way = viewThrough(pictureCoordinate);
  vec3 normal;
  int part;
  const float figure = parasolFigureHit(eye, way, frame.rows[15 + woman].xyz, frame.rows[63 + woman].xy, scale, true,
                                        normal, part);
  if (figure * scale < depth / max(dot(way, normalize(frame.rows[1].xyz - eye)), 1e-3) - 0.02) discard;
  // The sun catches its folds a little as the ripples run along it: a faint sheen, so that the gauze reads as one
  // white length and not as pale and grey pieces in turn.
  const float sheen = 0.95 + 0.05 * sin(along * 9.0 - liveValue(3));
  colour = vec4(vec3(0.97, 0.97, 0.94) * sheen * cover, cover) + (1.0 - cover) * parasolSky(pictureCoordinate, 10);
}
