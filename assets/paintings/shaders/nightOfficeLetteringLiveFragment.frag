#version 460
#extension GL_GOOGLE_include_directive : require
// The night office's lettering on the desk's front: "PRIVATE INVESTIGATIONS" in gilt, one letter at each of the
// 22 letter places (the seventh is the gap between the words), each letter raised or lowered by the sound's steady
// trace at its place, so that the words draw the wave. The gilt is lit as the desk's front around it is lit, and
// catches the light better than the dark wood it is laid on.
#define PAINTING_LIVE_COMPOSED
#include "paintingLive.glsl"

// The strokes of the eleven letters used, in a letter's own square (x right, y up, 0..1).
const int kStrokes = 36;
const vec4 strokes[kStrokes] = vec4[kStrokes](
    // A 0..2
    vec4(0, 0, 0.5, 1), vec4(0.5, 1, 1, 0), vec4(0.25, 0.45, 0.75, 0.45),
    // E 3..6
    vec4(0, 0, 0, 1), vec4(0, 1, 1, 1), vec4(0, 0.5, 0.75, 0.5), vec4(0, 0, 1, 0),
    // G 7..11
    vec4(1, 1, 0, 1), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0), vec4(1, 0, 1, 0.45), vec4(1, 0.45, 0.5, 0.45),
    // I 12..14
    vec4(0.5, 0, 0.5, 1), vec4(0.2, 1, 0.8, 1), vec4(0.2, 0, 0.8, 0),
    // N 15..17
    vec4(0, 0, 0, 1), vec4(0, 1, 1, 0), vec4(1, 0, 1, 1),
    // O 18..21
    vec4(0, 0, 0, 1), vec4(0, 1, 1, 1), vec4(1, 1, 1, 0), vec4(1, 0, 0, 0),
    // P 22..25, and R 22..26: P with a leg
    vec4(0, 0, 0, 1), vec4(0, 1, 1, 1), vec4(1, 1, 1, 0.5), vec4(1, 0.5, 0, 0.5), vec4(0.4, 0.5, 1, 0),
    // S 27..31
    vec4(1, 1, 0, 1), vec4(0, 1, 0, 0.5), vec4(0, 0.5, 1, 0.5), vec4(1, 0.5, 1, 0), vec4(1, 0, 0, 0),
    // T 32..33
    vec4(0, 1, 1, 1), vec4(0.5, 1, 0.5, 0),
    // V 34..35
    vec4(0, 1, 0.5, 0), vec4(0.5, 0, 1, 1));

// The first stroke and the count of each letter place's letter: P R I V A T E, the gap, I N V E S T I G A T I O N S.
const ivec2 P = ivec2(22, 4), R = ivec2(22, 5), I = ivec2(12, 3), V = ivec2(34, 2), A = ivec2(0, 3), T = ivec2(32, 2),
            E = ivec2(3, 4), N = ivec2(15, 3), S = ivec2(27, 5), G = ivec2(7, 5), O = ivec2(18, 4), GAP = ivec2(0, 0);
const ivec2 letters[22] = ivec2[22](P, R, I, V, A, T, E, GAP, I, N, V, E, S, T, I, G, A, T, I, O, N, S);

// The gilt, and the woods of the desk's front it is laid on, the dark panel between the pedestals and the pedestals'
// lighter wood: the gilt gives back this much more of the light than the wood beside it.
const vec3 gilt = vec3(0.85, 0.62, 0.25), panelWood = vec3(0.05, 0.03, 0.02), pedestalWood = vec3(0.18, 0.09, 0.043);
// A stroke's half width on the wood, in metres.
const float strokeHalfWidth = 0.0055;

void main() {
  const vec3 desk = thingSize(3);
  // The letters lie a millimetre proud of the desk's front, where its pedestals and the panel between them stand.
  const float f = 0.42 * desk.y, c = 0.5 * desk.y, front = desk.z / 2.0 - 0.03 + 0.001;
  const float middle = c + 0.52 * f;
  // Each place is a 22nd of the lettered width; a letter takes most of its place and stands 0.07 m high on the
  // trace, which moves it up to 0.04 m either way.
  const float place = 0.76 * desk.x / 22.0, wide = 0.62 * place, high = 0.07;
  const vec2 size = liveSize();
  float nearestPixels = 1e9, halfWidthPixels = 0.5;
  vec2 nearestCentre = pictureCoordinate, nearestAcross = vec2(0.0);
  vec3 nearestWood = panelWood;
  for (int m = 0; m < 22; ++m) {
    const ivec2 letter = letters[m];
    if (letter.y == 0) continue;
    const float left = (-0.38 + 0.76 * (float(m) + 0.5) / 22.0) * desk.x - 0.5 * wide;
    const float base = middle + 0.04 * clamp(liveValue(7 + m), -1.0, 1.0);
    const vec3 origin = seenAt(thingWorld(3, vec3(left, base, front)));
    const vec3 across = seenAt(thingWorld(3, vec3(left + wide, base, front)));
    const vec3 up = seenAt(thingWorld(3, vec3(left, base + high, front)));
    if (origin.z <= 0.0 || across.z <= 0.0 || up.z <= 0.0) continue;
    // The letter's square in the picture, taken as flat: a pixel far from it needs none of its strokes.
    const vec2 x = across.xy - origin.xy, y = up.xy - origin.xy;
    const vec2 centre = origin.xy + 0.5 * (x + y);
    const float reach = 0.5 * (length(x * size) + length(y * size)) + 2.0;
    if (length((pictureCoordinate - centre) * size) > reach) continue;
    for (int k = letter.x; k < letter.x + letter.y; ++k) {
      const vec4 s = strokes[k];
      const float d = pixelsToSegment(origin.xy + s.x * x + s.y * y, origin.xy + s.z * x + s.w * y);
      if (d < nearestPixels) {
        nearestPixels = d, nearestCentre = centre, nearestAcross = x;
        // The panel spans the desk's width less its two pedestals of 0.42 m.
        nearestWood = abs(left + 0.5 * wide) < 0.5 * desk.x - 0.42 ? panelWood : pedestalWood;
        halfWidthPixels = max(strokeHalfWidth / metresAPixel(origin.z), 0.5);
      }
    }
  }
  // The share of the pixel the stroke covers, its edge softened over a pixel.
  const float cover = clamp(halfWidthPixels + 0.5 - nearestPixels, 0.0, 1.0);
  if (cover <= 0.0) discard;
  // The light on the desk's front about the letter: the wood's picture across the letter's width, so that the traced
  // picture's last grain does not show on the gilt, divided by the wood's share of the light it is given.
  const vec3 wood = (composedLight(nearestCentre - 0.5 * nearestAcross) + composedLight(nearestCentre) +
                     composedLight(nearestCentre + 0.5 * nearestAcross)) / 3.0;
  const vec3 lit = gilt * wood / nearestWood;
  const vec3 under = composedLight(pictureCoordinate);
  colour = vec4(filmShoulder(mix(under, lit, cover)), 1.0);
}
