// A pixel that a leaf or a twig covers only in part, at one sample a pixel. What lies behind its edge is known only
// once the whole picture is drawn (a leaf's edge may lie over the sky or over another leaf, drawn before it or
// after), so the surface writes its own colour, and in the alpha how much of the pixel it covers and which of the
// pixel's neighbours shows what lies behind it; the mend pass then mixes the two in the finished picture.
// Alpha 1 is a pixel wholly covered. Otherwise it is -(1 + way + 0.01 + 0.98 cover): ways 0 to 7 are an edge with
// what lies behind it in the neighbour 45 degrees times the way round from the right (the picture's rows run down),
// ways 8 to 11 a line's pixel across which what lies behind shows on both sides, beyond the line.
#ifndef ORCHARD_PARTLY_GLSL
#define ORCHARD_PARTLY_GLSL

const ivec2 kOrchardWays[8] = ivec2[8](ivec2(1, 0), ivec2(1, 1), ivec2(0, 1), ivec2(-1, 1), ivec2(-1, 0),
                                       ivec2(-1, -1), ivec2(0, -1), ivec2(1, -1));
const int kOrchardLineWays = 8;
// A leaf card seen narrower than this many pixels is drawn as a line, shaded along its length by the share of its
// width its leaves take.
const float kOrchardLinePixels = 2.0;
// A twig thinner than a pixel is drawn this many pixels to either side of its middle: a little over half a pixel, so
// that however it runs across the pixels, and whatever the few sides of a twig turn to the eye, no pixel along it
// misses it.
const float kOrchardTwigHalf = 0.6;
// A leaf's line is drawn at an even cover this many pixels to either side of its middle and fades out over the next
// pixel or so, its cover spread over that width so that it is no darker than the leaf is wide. Drawn a pixel wide, a
// slanting line steps from row to row of the picture, and the stretch to the screen, which blends each of the
// screen's pixels from two rows and two columns of the picture, blends every step half into what lies beside it: a
// row of beads. Fading out over about a pixel, a line keeps about as much light in every column however it crosses
// the rows, and evenly covered over nearly two pixels, it keeps a pixel at its even cover in any two neighbouring
// columns: the screen finds its brightest pixel and its whole light alike all along it, to within a few hundredths.
const float kOrchardLineEven = 0.85;
const float kOrchardLineFade = 0.9;
const float kOrchardLineHalf = kOrchardLineEven + kOrchardLineFade;
// A leaf's line runs on this many pixels past its ends, so that it reaches a corner lying short of its pixel's centre.
const float kOrchardLineRunOn = 0.6;
// The most pixels a leaf's line covers one after another along the way across it that its pixels name: its width
// over the cosine of a sixteenth of a turn, the most the way is rounded by, holds no more pixels' centres.
const int kOrchardLineReach = 4;

// The way (0 to 7) nearest a direction across the picture, in pixels with the rows running down.
int orchardWay(vec2 direction) {
  const float turns = atan(direction.y, direction.x) / (2.0 * 3.14159265);
  return int(floor(turns * 8.0 + 0.5)) & 7;
}

float orchardPartlyCode(int way, float cover) { return -(1.0 + float(way) + 0.01 + 0.98 * clamp(cover, 0.0, 1.0)); }

// An edge whose surface covers `cover` of the pixel, `outward` pointing from the surface to what lies behind it.
vec4 orchardEdge(vec3 colour, float cover, vec2 outward) {
  return cover >= 1.0 ? vec4(colour, 1.0) : vec4(colour, orchardPartlyCode(orchardWay(outward), cover));
}

// The share of a pixel `fromMiddle` pixels across from its middle that a leaf's line `width` pixels wide covers.
float orchardLineCover(float width, float fromMiddle) {
  const float fade = clamp((kOrchardLineHalf - abs(fromMiddle)) / kOrchardLineFade, 0.0, 1.0);
  return min(width / (2.0 * kOrchardLineEven + kOrchardLineFade), 1.0) * fade;
}

// A line's pixel that covers `cover` of it, `across` the way across the line.
vec4 orchardLine(vec3 colour, float cover, vec2 across) {
  return cover >= 1.0 ? vec4(colour, 1.0)
                      : vec4(colour, orchardPartlyCode(kOrchardLineWays + (orchardWay(across) & 3), cover));
}

#endif
