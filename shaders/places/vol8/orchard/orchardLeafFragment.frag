#version 460
// An apple leaf in November: a pointed oval with a paler midrib, most still a dull green, many yellowing, some
// turned brown; the low sun glows through the leaves it stands behind, and deep in a crown they lie in shade. A
// card grown to cover for leaves left out carries a cluster of leaves, every one turned and tinted its own way,
// rather than one leaf many times too large; a far card, whose leaves would be specks, carries fewer of them, each
// still long enough to show its shape. Between a cluster's leaves lie the leaves behind them, in shade. A leaf's
// edge is soft: over the edge's pixel its colour fades, as far as the leaf covers the pixel, into what lies behind
// it. At one sample a pixel the picture's mend pass does the fading from what was drawn there (orchardPartly.glsl),
// so a leaf's edge over another leaf fades into that leaf and over the sky into the sky; a card seen edge on, drawn
// as a line, is shaded along its length by the share of its width its leaves take, rather than cut in and out by
// the leaves' outlines into a row of dots. With several samples a pixel the edge fades into what most
// likely lies behind it.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
#include "orchardPartly.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 card;  // along 0 to 1 from the stalk, across in leaf sizes
layout(location = 3) in vec4 look;  // sky light, autumn, crown depth, random
layout(location = 4) flat in float grown;  // the card's sides in leaf sizes: 1 for a leaf drawn at its own size
layout(location = 5) flat in float seenWidth;  // how many pixels wide the card truly is
layout(location = 6) flat in float runsAlong;  // 1 where a card drawn as a line runs along its axis, 0 across it
// A line's pixels from its start and from its end, and across from its middle: drawn, a line lies in a triangle
// around it that is larger than the line.
layout(location = 7) in vec3 band;
layout(location = 0) out vec4 colour;

// The shadow map's taps a leaf's pixel takes: four, or one where every pixel's shading costs (its dappled light in
// the crowns hides the harder edge).
layout(constant_id = 2) const uint kOrchardLeafSunTaps = 4u;

// 1 where the picture is drawn at one sample a pixel and mended after, 0 with several samples a pixel.
layout(constant_id = 3) const uint kOrchardMended = 0u;

// The fewest pixels a cluster's leaf is drawn along: a far card carries fewer, larger leaves rather than specks.
const float kClusterLeastPixels = 5.0;
// Within this far out on the cluster's outline the cluster is solid: the leaves behind fill its gaps.
const float kClusterBody = 0.7;
// A pixel that a leaf covers less of than this is left to what lies behind it.
const float kLeastCover = 0.3;
// A line whose leaves take less than this many pixels of its width is left to what lies behind it.
const float kLeastLineWidth = 0.05;
// Half the card's widest width, in leaf sizes.
const float kCardHalfWidth = 0.40;

vec3 autumnColour(float autumn, float random) {
  const vec3 green = vec3(0.075, 0.15, 0.035);
  const vec3 olive = vec3(0.24, 0.27, 0.05);
  const vec3 yellow = vec3(0.52, 0.38, 0.06);
  const vec3 brown = vec3(0.30, 0.13, 0.045);
  vec3 c = autumn < 0.7 ? mix(olive, yellow, (autumn - 0.3) / 0.4) : mix(yellow, brown, (autumn - 0.7) / 0.3);
  if (autumn < 0.3) c = mix(green, olive, autumn / 0.3);
  return c * (0.8 + 0.4 * random);
}

// How far across the leaf's midrib its edge lies at `along` (0 at the stalk, 1 at the tip).
float leafHalfWidth(float along) {
  const float t = clamp((along - 0.04) / 0.96, 0.0, 1.0);
  const float swell = sqrt(max(sin(kOrchardPi * pow(t, 0.8)), 0.0));
  return 0.34 * swell * sqrt(swell);
}

// How far inside the leaf's edge a point (along, across) of it lies, in leaf lengths; negative outside.
float leafInside(vec2 onLeaf) {
  return min(leafHalfWidth(onLeaf.x) + 0.01 - abs(onLeaf.y), min(onLeaf.x, 1.0 - onLeaf.x));
}

// How far out a point of a card lies in the cluster: 0 in its middle, 1 on the oval it thins out to, which keeps
// inside the card's corners so that no straight edge of the card shows.
float clusterOutline(vec2 card) { return length((card - vec2(0.5, -0.02)) / vec2(0.42, 0.19)); }

// The leaf of one cell of a cluster's grid, shifted by `shift` cells: each cell holds a leaf a little shorter than
// the cell, set off its centre and turned its own way but always inside it, so that no cell's edge cuts a leaf
// straight; toward the cluster's outline fewer cells hold one, so the rim is ragged with leaves. Answers the
// point's (along, across) on that leaf, the leaf's own random value and how many pixels inside the leaf's edge the
// point lies (far below 0 when the cell holds no leaf).
vec4 clusterLeaf(vec2 place, vec2 shift, uint salt, float cells, float cellPixels) {
  const vec2 shifted = place + shift;
  const vec2 cell = floor(shifted);
  const uint key = lowbias32(uint(int(cell.x) + 4096) * 0x8da6b343u ^ uint(int(cell.y) + 4096) * 0xd8163841u ^ salt);
  const vec4 draws = vec4(key & 255u, (key >> 8) & 255u, (key >> 16) & 255u, key >> 24) * (1.0 / 255.0);
  const vec2 centre = (cell + 0.5 - shift) / cells;
  if (draws.w < smoothstep(0.45, 1.05, clusterOutline(centre))) return vec4(0.0, 0.0, 0.0, -1e4);
  const float size = 0.8 + 0.2 * draws.y;
  const vec2 offCentre = (1.0 - size) * (vec2(draws.z, fract(draws.y * 16.0)) - 0.5);
  const vec2 from = shifted - cell - 0.5 - offCentre;
  const vec2 way = normalize(vec2(draws.x, fract(draws.x * 16.0)) - 0.498);
  const vec2 onLeaf = vec2(dot(from, way), dot(from, vec2(-way.y, way.x))) / size + vec2(0.5, 0.0);
  return vec4(onLeaf, unit24(key), leafInside(onLeaf) * size * cellPixels);
}

// The share of a card's width that its leaves take `along` it, as a line seen edge on along its axis shows them:
// one leaf's own width, or a cluster's outline; a line across the card shows about half of it all along.
float lineShare(float along, bool cluster) {
  if (runsAlong < 0.5) return 0.5;
  if (!cluster) return leafHalfWidth(along) / kCardHalfWidth;
  const float fromMiddle = (along - 0.5) / 0.42;
  return 0.19 * sqrt(max(1.0 - fromMiddle * fromMiddle, 0.0)) / kCardHalfWidth;
}

// What most likely lies behind a leaf's edge: the sky itself, as the sky's pass draws it along this ray, for a leaf
// on a crown's outside seen well above the horizon, else the crown's shade or the trees and the ground beyond,
// darker than the leaf.
vec3 behindLeaf(vec3 seen, vec3 ray) {
  const float open = max(look.x, look.z);
  return mix(seen * 0.6, orchardSky(ray), open * open * smoothstep(0.0, 0.12, ray.y));
}

// The leaf's light at this pixel, hazed with the distance.
vec3 leafSeen(vec3 albedo, vec3 toEye) {
  vec3 n = normalize(normal);
  if (dot(n, toEye) < 0.0) n = -n;
  albedo *= gl_FrontFacing ? 1.0 : 1.15;
  const float shade = mix(0.5, 1.0, max(look.z, look.x));
  const vec3 lit = orchardLit(albedo, n, look.x, orchardSunLitTaps(world, kOrchardLeafSunTaps), 0.55) * shade;
  return orchardHazed(lit, -toEye, length(world - orchardEye()));
}

// A card seen edge on, drawn as a line: as much of its width as its leaves take along it, in their colour.
void drawLine(vec2 across) {
  if (min(band.x, band.y) < -kOrchardLineRunOn || abs(band.z) > kOrchardLineHalf) discard;
  const float width = seenWidth * lineShare(card.x, grown > 1.5);
  if (width < kLeastLineWidth) discard;
  const vec3 toEye = normalize(orchardEye() - world);
  colour = orchardLine(leafSeen(autumnColour(look.y, look.w), toEye), orchardLineCover(width, band.z), across);
}

void main() {
  // Across the line: where the place across it changes fastest.
  const vec2 across = vec2(dFdx(band.z), dFdy(band.z));
  if (kOrchardMended != 0u && seenWidth < kOrchardLinePixels) {
    drawLine(across);
    return;
  }
  const float cardPixels = 1.0 / max(max(fwidth(card.x), fwidth(card.y)), 1e-6);
  // The leaves a card carries along its length: its grown size in leaf sizes, fewer (by halves, so that a card
  // seldom changes its count part way across) where they would be shorter than the fewest pixels, but never fewer
  // than two, as a grown card drawn as one leaf would show a leaf many times too large.
  const float cells = min(grown, exp2(floor(log2(max(cardPixels / kClusterLeastPixels, 2.0)))));
  vec4 leaf = vec4(card, 0.0, leafInside(card) * cardPixels);
  float leafPixels = cardPixels;
  float bodyInside = -1e4;
  float autumn = look.y, random = look.w, tint = 1.0;
  if (grown > 1.5 && cells > 1.5) {
    const float outline = clusterOutline(card);
    const float cellPixels = cardPixels / cells;
    leafPixels = cellPixels;
    leaf = vec4(card, 0.0, -1e4);
    if (outline <= 1.25) {
      leaf = clusterLeaf(card * cells, vec2(0.0), 0x51edu, cells, cellPixels);
      if (leaf.w < 0.5) {
        const vec4 other = clusterLeaf(card * cells, vec2(0.5), 0x2b7fu, cells, cellPixels);
        if (other.w > leaf.w) leaf = other;
      }
      bodyInside = (kClusterBody - outline) * 0.19 * cardPixels;
    }
    autumn = clamp(autumn + 0.3 * (leaf.z - 0.5), 0.0, 1.0);
    random = fract(random + leaf.z);
    tint = 0.85 + 0.3 * fract(leaf.z * 7.0);
  }
  const float leafCover = clamp(0.5 + leaf.w, 0.0, 1.0);
  const float bodyCover = clamp(0.5 + bodyInside, 0.0, 1.0);
  // Which way from the pixel the edge it lies on gives onto what is behind: down the slope of how far inside the
  // leaf (or the cluster's solid middle) the pixel lies, taken before any pixel of the quad is discarded.
  const float inside = leafCover >= bodyCover ? leaf.w : bodyInside;
  const vec2 outward = -vec2(dFdx(inside), dFdy(inside));
  const float cover = max(leafCover, bodyCover);
  if (cover < kLeastCover) discard;
  const vec3 toEye = normalize(orchardEye() - world);
  vec3 albedo = autumnColour(autumn, random) * tint;
  const float midrib = exp(-abs(leaf.y) * 60.0) * 0.5 * smoothstep(4.0, 10.0, leafPixels);
  albedo = mix(albedo, albedo * 1.5 + 0.02, midrib);
  albedo = mix(autumnColour(look.y, look.w) * 0.7, albedo, leafCover / cover);
  const vec3 seen = leafSeen(albedo, toEye);
  if (kOrchardMended != 0u) {
    colour = orchardEdge(seen, cover, outward);
    return;
  }
  const float shown = cover * clamp(seenWidth, 0.0, 1.0);
  colour = vec4(shown < 1.0 ? mix(behindLeaf(seen, -toEye), seen, shown) : seen, 1.0);
}
