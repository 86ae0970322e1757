// A pixel that a leaf or a twig covers only in part, at one sample a pixel. What lies behind its edge is known only
// once the whole picture is drawn (a leaf's edge may lie over the sky or over another leaf, drawn before it or
// after), so the surface writes its own colour, and in the alpha how much of the pixel it covers and which of the
// pixel's neighbours shows what lies behind it; the mend pass then mixes the two in the finished picture.
// Alpha 1 is a pixel wholly covered. Otherwise it is -(1 + way + 0.01 + 0.98 cover): ways 0 to 7 are an edge with
// what lies behind it in the neighbour 45 degrees times the way round from the right (the picture's rows run down),
// ways 8 to 11 a line a pixel wide across which what lies behind shows on both sides.
#ifndef ORCHARD_PARTLY_GLSL
#define ORCHARD_PARTLY_GLSL

const ivec2 kOrchardWays[8] = ivec2[8](ivec2(1, 0), ivec2(1, 1), ivec2(0, 1), ivec2(-1, 1), ivec2(-1, 0),
                                       ivec2(-1, -1), ivec2(0, -1), ivec2(1, -1));
const int kOrchardLineWays = 8;
// A leaf card seen narrower than this many pixels is drawn as a line: a pixel wide all along and shaded along its
// length by the share of the pixel its leaves take.
const float kOrchardLinePixels = 2.0;
// A line is drawn this many pixels to either side of its middle: a little over half a pixel, so that however it
// runs across the pixels, and whatever the few sides of a twig turn to the eye, no pixel along it misses it.
const float kOrchardLineHalf = 0.6;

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

// A line drawn a pixel wide that covers `cover` of it, `across` the way across the line.
vec4 orchardLine(vec3 colour, float cover, vec2 across) {
  return cover >= 1.0 ? vec4(colour, 1.0)
                      : vec4(colour, orchardPartlyCode(kOrchardLineWays + (orchardWay(across) & 3), cover));
}

#endif
