#version 460
// A corner of a placed leaf, seen by the eye; a hidden leaf (size 0) draws nothing. A card seen so nearly edge on
// that it is thinner than a pixel of the drawn picture has its sides set out across the line of sight, so that the
// pixels' centres never miss it and leave a row of dots where a thin line should be; `seen` tells the fragment how
// many pixels wide the card truly is. With several samples a pixel it is set out to a pixel's width. At one sample
// a pixel the card is drawn listed, its two folded pieces a triangle each with corners of their own, and each piece
// is judged by itself: a piece seen narrower than a pixel, or a long sliver narrower than a line, is drawn as a line
// (orchardPartly.glsl), the other piece, seen wide, as a card.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardLeafCard.glsl"
#include "orchardPartly.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 5) readonly buffer Placed { OrchardPlacement placed[]; };
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 card;
layout(location = 3) out vec4 look;  // sky light, autumn, crown depth, random
layout(location = 4) flat out float grown;  // the card's sides in leaf sizes
layout(location = 5) flat out float seen;
layout(location = 6) flat out float runsAlong;  // 1 where a piece drawn as a line runs along the card's axis
layout(location = 7) out vec3 band;  // a line's pixels from its start and from its end, and across from its middle

// 1 where the picture is drawn at one sample a pixel and mended after, 0 with several samples a pixel.
layout(constant_id = 3) const uint kOrchardMended = 0u;

// The card's widest pair of corners lies this far to either side of its midrib, in leaf sizes.
const float kCardHalfWidth = 0.40;
// A folded piece seen at least this many pixels wide is drawn as a card: the pixels' centres along its middle all
// fall inside it, so only a thinner piece shows as a row of dots. A piece is a triangle, seen less than half as wide
// as the whole card, so that a small card seen face on, a few pixels across, stays a card with its leaves rather
// than turning into two flat lines.
const float kPieceLinePixels = 1.0;
// A triangle narrows to its corners, and over a share of its length of one pixel over its width it is narrower
// than a pixel, where the pixels' centres miss it every second pixel or so: a piece narrower than a line whose
// length so narrow is more than this many pixels, a long sliver, is drawn as a line, not as a row of dots; a
// shorter piece keeps its leaf's outline, a dot or two short at its corners.
const float kPieceThinRunPixels = 8.0;

// A listed card as the eye sees it: its four corners (the stalk's pair, the middle's first corner and the tip),
// their places on the card, the way to the eye from its middle and the size of a pixel there. Its two flat pieces
// are the triangles of the first three corners and of the last three.
struct SeenCard {
  vec3 corner[4];
  vec2 onCard[4];
  vec3 way;
  float pixel;
};

// The line between two of a card's corners: their places and their places on the card.
struct SeenLine {
  vec3 from, to;
  vec2 fromCard, toCard;
};

// Every pair of the card's four corners. The corners are only ever picked by constant indices, in loops the
// compiler unrolls: picked by a computed index, they would be read from memory, lane by lane, on the processor.
const ivec2 kCornerPairs[6] = ivec2[6](ivec2(0, 1), ivec2(0, 2), ivec2(0, 3), ivec2(1, 2), ivec2(1, 3), ivec2(2, 3));

SeenCard seenCard(OrchardPlacement leaf, vec3 across) {
  SeenCard seen_;
  const int corners[4] = int[4](0, 1, 2, 5);
  for (int k = 0; k < 4; ++k) {
    const vec3 corner = orchardCardCorner(corners[k], leaf.b.xyz, across, leaf.c.xyz, seen_.onCard[k]);
    seen_.corner[k] = leaf.a.xyz + leaf.a.w * corner;
  }
  const vec3 middle = 0.25 * (seen_.corner[0] + seen_.corner[1] + seen_.corner[2] + seen_.corner[3]);
  seen_.way = normalize(orchardEye() - middle);
  seen_.pixel = 2.0 * orchardHalfPixel(orchardDepth(middle));
  return seen_;
}

// Whether corner `k` is one of the piece's (0 the stalk's, 1 the tip's) or, with `whole`, of the card's.
bool counted(int k, int piece, bool whole) { return whole || k != (piece == 0 ? 3 : 0); }

// A vector as the eye sees it: its part across the line of sight.
vec3 seenOf(vec3 v, vec3 way) { return v - dot(v, way) * way; }

// The square of a vector's length as the eye sees it.
float seenSquared(vec3 v, vec3 way) {
  const float towardEye = dot(v, way);
  return max(dot(v, v) - towardEye * towardEye, 0.0);
}

// Twice the seen area of a piece's triangle.
float seenArea(SeenCard seen_, int piece) {
  const vec3 first = piece == 0 ? seen_.corner[0] : seen_.corner[3];
  return abs(dot(cross(seen_.corner[1] - first, seen_.corner[2] - first), seen_.way));
}

// How many pixels long a piece's triangle is seen: its longest seen side.
float seenLength(SeenCard seen_, int piece) {
  const vec3 first = piece == 0 ? seen_.corner[0] : seen_.corner[3];
  const float longest = max(max(seenSquared(seen_.corner[1] - first, seen_.way),
                                seenSquared(seen_.corner[2] - first, seen_.way)),
                            seenSquared(seen_.corner[2] - seen_.corner[1], seen_.way));
  return sqrt(longest) / seen_.pixel;
}

// How many pixels wide a piece's triangle is seen: its seen area over its longest seen side.
float seenWidth(SeenCard seen_, int piece) {
  return seenArea(seen_, piece) / max(seenLength(seen_, piece) * seen_.pixel, 1e-9) / seen_.pixel;
}

// The pair of the piece's corners (or, with `whole`, the card's) seen furthest apart.
SeenLine furthestApart(SeenCard seen_, int piece, bool whole) {
  SeenLine line = SeenLine(seen_.corner[1], seen_.corner[2], seen_.onCard[1], seen_.onCard[2]);
  float longest = -1.0;
  for (int p = 0; p < 6; ++p) {
    const ivec2 pair = kCornerPairs[p];
    const float squared = seenSquared(seen_.corner[pair.y] - seen_.corner[pair.x], seen_.way);
    if (counted(pair.x, piece, whole) && counted(pair.y, piece, whole) && squared > longest) {
      longest = squared;
      line = SeenLine(seen_.corner[pair.x], seen_.corner[pair.y], seen_.onCard[pair.x], seen_.onCard[pair.y]);
    }
  }
  return line;
}

// The way across a line, as seen.
vec3 outOfLine(SeenLine line, vec3 way) { return normalize(cross(seenOf(line.to - line.from, way), way) + 1e-9); }

// How far to either side of a line the piece's corners (or, with `whole`, the card's) lie as seen.
vec2 acrossLine(SeenCard seen_, SeenLine line, vec3 out_, int piece, bool whole) {
  vec2 spread = vec2(1e9, -1e9);
  for (int k = 0; k < 4; ++k) {
    const float side = dot(seen_.corner[k] - line.from, out_);
    if (counted(k, piece, whole)) spread = vec2(min(spread.x, side), max(spread.y, side));
  }
  return spread;
}

// Sets the three corners of a triangle out into a larger triangle that holds the line (between the corners seen
// furthest apart) a line's width across, through the middle of the corners' `spread` across it, running on past its
// ends: the triangle's first two corners go half the line's length beyond its ends on one side and its third to the
// middle, 1.6 line widths out on the other, so that no end of the line tapers to a point.
// That is the smallest such triangle, twice the line's size, with a little to spare: the fewer pixels outside the
// line, the fewer shaded only to be discarded. `band` tells the fragment where in the triangle the line lies.
void setOutAround(SeenCard seen_, SeenLine line, vec3 out_, vec2 spread) {
  const float longest = sqrt(seenSquared(line.to - line.from, seen_.way));
  const vec3 along = seenOf(line.to - line.from, seen_.way) / max(longest, 1e-9);
  const vec2 ends = line.toCard - line.fromCard;
  runsAlong = abs(ends.x) >= abs(ends.y) ? 1.0 : 0.0;
  const int role = orchardListedVertex() % 3;
  const float half_ = kOrchardLineHalf, length_ = longest / seen_.pixel + 2.0 * kOrchardLineRunOn;
  const float fromStart = -kOrchardLineRunOn + (role == 0 ? -0.5 : role == 1 ? 1.5 : 0.5) * length_;
  const float across = role == 2 ? -3.2 * half_ : half_;
  const vec3 deep = role == 0 ? line.from : role == 1 ? line.to : 0.5 * (line.from + line.to);
  world = line.from + dot(deep - line.from, seen_.way) * seen_.way + along * (fromStart * seen_.pixel) +
          out_ * (0.5 * (spread.x + spread.y) + across * seen_.pixel);
  card = mix(line.fromCard, line.toCard, fromStart * seen_.pixel / max(longest, 1e-9));
  band = vec3(fromStart, longest / seen_.pixel - fromStart, across);
}

// At one sample a pixel, lays out the listed card's triangle this vertex is a corner of and answers how many pixels
// wide it is seen, a piece drawn as a card at least a line's width. A piece seen narrower than a pixel, or a sliver,
// is drawn as a line along that piece, a piece seen wider as a card; but a card whose four corners all lie within a line's width
// of one line is that one line, drawn by its first piece's triangle with the second's left out, so that its two
// pieces do not lie side by side as two lines.
float layOutPiece(OrchardPlacement leaf, vec3 across, out bool drawn) {
  drawn = true;
  const SeenCard seen_ = seenCard(leaf, across);
  const int piece = orchardListedVertex() % 6 / 3;
  const float width = seenWidth(seen_, piece);
  const bool sliver = width < kOrchardLinePixels && seenLength(seen_, piece) > kPieceThinRunPixels * width;
  if (width >= kPieceLinePixels && !sliver) return max(width, kOrchardLinePixels);
  const SeenLine whole = furthestApart(seen_, piece, true);
  const vec3 wholeOut = outOfLine(whole, seen_.way);
  const vec2 spread = acrossLine(seen_, whole, wholeOut, piece, true);
  if (spread.y - spread.x < kOrchardLinePixels * seen_.pixel) {
    drawn = piece == 0;
    setOutAround(seen_, whole, wholeOut, spread);
    const float area = seenArea(seen_, 0) + seenArea(seen_, 1);
    return area / max(sqrt(seenSquared(whole.to - whole.from, seen_.way)), 1e-9) / seen_.pixel;
  }
  const SeenLine own = furthestApart(seen_, piece, false);
  const vec3 ownOut = outOfLine(own, seen_.way);
  setOutAround(seen_, own, ownOut, acrossLine(seen_, own, ownOut, piece, false));
  return width;
}

void main() {
  const OrchardPlacement leaf = placed[draw.firstPlacement + orchardListedItem()];
  world = orchardLeafCorner(leaf.a.xyz, leaf.b.xyz, leaf.c.xyz, leaf.a.w, card);
  const vec3 across = orchardCardAcross(leaf.b.xyz, leaf.c.xyz);
  runsAlong = 1.0;
  band = vec3(0.0);
  bool drawn = leaf.a.w > 0.0;
  if (kOrchardMended != 0u) {
    bool laidOut;
    seen = layOutPiece(leaf, across, laidOut);
    drawn = drawn && laidOut;
  } else {
    // The way across the picture in which a card lying along its axis is seen widest.
    const float halfPixel = orchardHalfPixel(orchardDepth(world));
    const vec3 side = normalize(cross(leaf.b.xyz, orchardEye() - world) + 1e-6);
    const float facing = dot(across, side), seenHalf = leaf.a.w * kCardHalfWidth * abs(facing);
    const float setOut = max(halfPixel - seenHalf, 0.0) * card.y / kCardHalfWidth;
    world += side * (facing < 0.0 ? -setOut : setOut);
    seen = seenHalf / max(halfPixel, 1e-9);
  }
  normal = leaf.c.xyz;
  look = vec4(leaf.b.w, leaf.c.w, leaf.d.x, leaf.d.y);
  grown = draw.leafScale;
  gl_Position = drawn ? orchardClip(world) : kOrchardNowhere;
}
