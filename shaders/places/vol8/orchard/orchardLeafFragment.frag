#version 460
// An apple leaf in November: a pointed oval with a paler midrib, most still a dull green, many yellowing, some
// turned brown; the low sun glows through the leaves it stands behind, and deep in a crown they lie in shade. A
// card grown to cover for leaves left out carries a cluster of leaves each of a leaf's own size, every one turned
// and tinted its own way, rather than one leaf many times too large; a far card, whose leaves would be specks,
// carries fewer of them, each a few pixels.
#extension GL_GOOGLE_include_directive : require
#include "orchardLight.glsl"
layout(location = 0) in vec3 world;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 card;  // along 0 to 1 from the stalk, across in leaf sizes
layout(location = 3) in vec4 look;  // sky light, autumn, crown depth, random
layout(location = 4) flat in float grown;  // the card's sides in leaf sizes: 1 for a leaf drawn at its own size
layout(location = 0) out vec4 colour;

// The fewest pixels a cluster's leaf is drawn across: a far card carries fewer, larger leaves rather than specks.
const float kClusterLeastPixels = 2.0;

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
  return 0.34 * pow(sin(kOrchardPi * pow(t, 0.8)), 0.75);
}

// How far out a point of a card lies in the cluster: 0 in its middle, 1 on the oval it thins out to, which keeps
// inside the card's corners so that no straight edge of the card shows.
float clusterOutline(vec2 card) { return length((card - vec2(0.5, -0.02)) / vec2(0.42, 0.19)); }

// The leaf of one cell of a cluster's grid, shifted by `shift` cells: each cell holds a leaf of about a leaf's
// size, set off its cell's centre and turned its own way, and toward the cluster's outline fewer cells hold one,
// so the rim is ragged with leaves. Answers the point's (along, across) on that leaf and the leaf's own random
// value in `leaf`, or false off the leaf.
bool clusterLeaf(vec2 place, vec2 shift, uint salt, float cells, out vec3 leaf) {
  const vec2 shifted = place + shift;
  const vec2 cell = floor(shifted);
  const uint key = lowbias32(uint(int(cell.x) + 4096) * 0x8da6b343u ^ uint(int(cell.y) + 4096) * 0xd8163841u ^ salt);
  const vec4 draws = vec4(key & 255u, (key >> 8) & 255u, (key >> 16) & 255u, key >> 24) * (1.0 / 255.0);
  const vec2 centre = (cell + 0.5 - shift) / cells;
  if (draws.w < smoothstep(0.45, 1.05, clusterOutline(centre))) return false;
  const float angle = 2.0 * kOrchardPi * draws.x;
  const float size = 0.95 + 0.35 * draws.y;
  const vec2 from = shifted - cell - 0.5 - 0.3 * (draws.zy - 0.5);
  const vec2 way = vec2(cos(angle), sin(angle));
  const vec2 onLeaf = vec2(dot(from, way), dot(from, vec2(-way.y, way.x))) / size + vec2(0.5, 0.0);
  leaf = vec3(onLeaf, unit24(key));
  return onLeaf.x >= 0.0 && onLeaf.x <= 1.0 && abs(onLeaf.y) <= leafHalfWidth(onLeaf.x) + 0.01;
}

void main() {
  vec2 onLeaf = card;
  float autumn = look.y, random = look.w, tint = 1.0;
  // The leaves a card carries along its length: its grown size in leaf sizes, fewer (by halves, so that a card
  // seldom changes its count part way across) where they would be smaller than the fewest pixels.
  const float cardPixels = 1.0 / max(max(fwidth(card.x), fwidth(card.y)), 1e-6);
  const float cells = min(grown, exp2(floor(log2(max(cardPixels / kClusterLeastPixels, 1.0)))));
  if (grown > 1.5 && cells > 1.5) {
    if (clusterOutline(card) > 1.25) discard;
    vec3 leaf;
    if (!clusterLeaf(card * cells, vec2(0.0), 0x51edu, cells, leaf) &&
        !clusterLeaf(card * cells, vec2(0.5), 0x2b7fu, cells, leaf)) {
      discard;
    }
    onLeaf = leaf.xy;
    autumn = clamp(autumn + 0.3 * (leaf.z - 0.5), 0.0, 1.0);
    random = fract(random + leaf.z);
    tint = 0.85 + 0.3 * fract(leaf.z * 7.0);
  } else if (abs(card.y) > leafHalfWidth(card.x) + 0.01) {
    discard;
  }
  vec3 n = normalize(normal);
  const vec3 toEye = normalize(orchardEye() - world);
  if (dot(n, toEye) < 0.0) n = -n;
  vec3 albedo = autumnColour(autumn, random) * tint;
  albedo *= gl_FrontFacing ? 1.0 : 1.15;
  albedo = mix(albedo, albedo * 1.5 + 0.02, exp(-abs(onLeaf.y) * 60.0) * 0.5);
  const float shade = mix(0.5, 1.0, max(look.z, look.x));
  const vec3 lit = orchardLit(albedo, n, look.x, orchardSunLit(world), 0.55) * shade;
  const float distance = length(world - orchardEye());
  colour = vec4(orchardHazed(lit, -toEye, distance), 1.0);
}
