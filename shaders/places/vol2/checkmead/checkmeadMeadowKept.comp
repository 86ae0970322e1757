#version 460
// One thread a mesh ask: the ask {tile, piece} names one square metre of ground and one piece of its detail,
// and the thread writes that piece's mesh into its own slot. Each element of the meadow (a flower, a grass
// blade, the ground) is drawn at the detail of its own distance: near pieces hold whole flowers of stem, leaf,
// heart and petals and bent grass blades; middle pieces small blossoms and single-triangle blades; the far piece
// specks of colour and tufts. A tile's first level also lays its ground.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 32, local_size_y = 1, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#define CHECKMEAD_BLOCK_BINDING 0
#include "checkmeadShared.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Tiles { vec4 tiles[]; } visible;
layout(std430, set = 0, binding = 2) readonly buffer Asks { uint pairs[]; } asks;
#include "checkmeadMesh.glsl"

const uint kGrassTag = 0x47524153u;  // GRAS
const uint kNearPieces = 30u, kMiddlePieces = 11u;
const uint kNearGrassGroups = 21u, kBladesPerGroup = 12u;

vec3 eyePoint() { return meadow.eyeNear.xyz; }

// What one piece of a tile holds: its ground, a run of flower slots between two detail levels, and a grass
// group. main() fills it and calls each builder once: the builders are large once inlined, and a kernel that
// inlines them at every branch takes the graphics driver a long time to compile.
struct MeshPiece {
  bool ground;
  uint flowerFirst, flowerCount;
  vec2 flowerLevels;
  bool whole, speck;
  bool nearGrass;
  uint grassGroup, grassAcross;
  vec2 grassLevels;
  float grassWidth;
};

void ground(vec2 corner) {
  const uint a = addVertex(vec3(corner.x, 0.0, corner.y));
  const uint b = addVertex(vec3(corner.x + 1.0, 0.0, corner.y));
  const uint c = addVertex(vec3(corner.x + 1.0, 0.0, corner.y + 1.0));
  const uint d = addVertex(vec3(corner.x, 0.0, corner.y + 1.0));
  addTriangle(a, b, c, vec3(0, 1, 0), vec3(0.0), 0.0, kGround);
  addTriangle(a, c, d, vec3(0, 1, 0), vec3(0.0), 0.0, kGround);
}

vec3 grassColour(uint key) {
  const float pick = meadowUnit(key, 9u);
  vec3 c = pick < 0.35 ? meadow.chart[3].rgb : (pick < 0.65 ? meadow.chart[13].rgb * 0.8
                                             : (pick < 0.9 ? meadow.chart[10].rgb * 0.7 : meadow.chart[5].rgb * 0.5));
  if (meadowUnit(key, 10u) < 0.06) c = meadow.chart[11].rgb * 0.6;
  return c * (0.75 + 0.4 * meadowUnit(key, 11u));
}

// A blade of grass standing at `at`: two segments bending with the wind, narrowing to its tip.
void blade(vec2 at, uint key, float height, float width, bool coarse) {
  const float azimuth = kTau * meadowUnit(key, 7u);
  const vec2 lean = (0.25 * meadowUnit(key, 8u)) * vec2(cos(azimuth + 1.3), sin(azimuth + 1.3));
  const vec2 bend = (windBend(at, meadow.timeBend.x, meadowUnit(key, 6u)) * 0.9 + lean) * height;
  const float drop = min(0.5, 0.5 * dot(bend, bend) / (height * height));
  const vec3 base = vec3(at.x, 0.0, at.y);
  const vec3 tip = base + vec3(bend.x, height * (1.0 - drop), bend.y);
  const vec3 side = vec3(cos(azimuth), 0.0, sin(azimuth)) * (0.5 * width);
  const vec3 colour = grassColour(key);
  // Corners: base left, base right, tip, then the bend's left and right; a coarse blade is the first three.
  const vec3 mid = base + vec3(0.3 * bend.x, 0.55 * height * (1.0 - 0.5 * drop), 0.3 * bend.y);
  const vec3 corner[5] = vec3[5](base - side, base + side, tip, mid - 0.7 * side, mid + 0.7 * side);
  uint index[5];
  const uint cornerCount = coarse ? 3u : 5u;
  [[dont_unroll]] for (uint k = 0u; k < cornerCount; ++k) index[k] = addVertex(corner[k]);
  const uvec3 faces[3] = uvec3[3](uvec3(0u, 1u, 4u), uvec3(0u, 4u, 3u), uvec3(3u, 4u, 2u));
  const uint first = coarse ? 2u : 0u;
  [[dont_unroll]] for (uint f = first; f < 3u; ++f) {
    const uvec3 face = coarse ? uvec3(0u, 1u, 2u) : faces[f];
    addFace(index[face.x], index[face.y], index[face.z], corner[face.x], corner[face.y], corner[face.z],
            colour * (f == 2u ? 1.0 : 0.8), 0.6, kGrass);
  }
}

// The blades of one grass piece: a near piece's group is a column of the tile, twelve blades at their full
// shape; a coarse piece's blades stand on an across-by-across grid as single triangles.
void grass(vec2 corner, MeshPiece p) {
  const uint count = p.nearGrass ? kBladesPerGroup : p.grassAcross * p.grassAcross;
  [[dont_unroll]] for (uint k = 0u; k < count; ++k) {
    const uint serial = p.nearGrass ? 1000u + p.grassGroup * kBladesPerGroup + k : 5000u + p.grassGroup * 64u + k;
    const uint key = meadowKey(uint(int(corner.x)), uint(int(corner.y)), serial, kGrassTag);
    const vec2 square = p.nearGrass ? vec2(float(p.grassGroup), float(k))
                                    : vec2(float(k % p.grassAcross), float(k / p.grassAcross));
    const vec2 cells = p.nearGrass ? vec2(float(kNearGrassGroups), float(kBladesPerGroup)) : vec2(float(p.grassAcross));
    const vec2 at = corner + (square + vec2(meadowUnit(key, 1u), meadowUnit(key, 2u))) / cells;
    const float level = levelAt(at);
    const bool shown = p.nearGrass ? level < 1.0 && meadowUnit(key, 3u) < 1.0 - 0.55 * level
                                   : level >= p.grassLevels.x && level < p.grassLevels.y;
    if (!shown) continue;
    const float tall = meadowUnit(key, 5u) > 0.9 ? 0.18 : 0.0;
    const float height = p.nearGrass ? 0.1 + 0.22 * meadowUnit(key, 4u) + tall : 0.18 + 0.17 * meadowUnit(key, 4u);
    const float width = p.nearGrass ? 0.009 + 0.008 * meadowUnit(key, 12u) : p.grassWidth;
    blade(at, key, height, width, !p.nearGrass);
  }
}

// A flower that is not drawn whole (too far, or thinned out) may still show as a blossom of its colour.
bool blossomShows(uint key, float level) { return meadowUnit(key, 15u) < 0.45 * clamp(level, 0.0, 1.0); }

void frameOf(vec3 facing, out vec3 t1, out vec3 t2) {
  const vec3 helper = abs(facing.y) < 0.9 ? vec3(0, 1, 0) : vec3(1, 0, 0);
  t1 = normalize(cross(facing, helper));
  t2 = cross(facing, t1);
}

// A four-cornered flat part (a leaf, a petal) as two faces over its outline a, b, c, d.
void quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 colour, float translucency, uint kind) {
  const vec3 at[4] = vec3[4](a, b, c, d);
  uint index[4];
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) index[k] = addVertex(at[k]);
  [[dont_unroll]] for (uint k = 1u; k <= 2u; ++k) {
    addFace(index[0], index[k], index[k + 1u], a, at[k], at[k + 1u], colour, translucency, kind);
  }
}

void wholeFlower(ivec2 cell, uint slot, FlowerHead f) {
  const vec3 petalColour = meadow.chart[flowerPatch(cell, slot, f.key)].rgb;
  const vec3 stemColour = meadow.chart[3].rgb * 0.9;
  // The stem: a ribbon along a curve from the ground to the head, turned to face the eye.
  const vec3 control = f.base + vec3(0.25 * (f.head.x - f.base.x), 0.6 * f.stem, 0.25 * (f.head.z - f.base.z));
  uint previousLeft = 0u, previousRight = 0u;
  vec3 previousA = f.base, previousB = f.base;
  [[dont_unroll]] for (uint k = 0u; k <= 4u; ++k) {
    const float s = float(k) / 4.0;
    const vec3 p = mix(mix(f.base, control, s), mix(control, f.head, s), s);
    const vec3 tangent = normalize(mix(control - f.base, f.head - control, s) + vec3(0.0, 1e-4, 0.0));
    vec3 side = cross(tangent, eyePoint() - p);
    side = (dot(side, side) > 1e-12 ? normalize(side) : vec3(1, 0, 0)) * (0.0022 - 0.0006 * s);
    const uint l = addVertex(p - side), r = addVertex(p + side);
    if (k > 0u) {
      addFace(previousLeft, previousRight, r, previousA, previousB, p + side, stemColour, 0.5, kStem);
      addFace(previousLeft, r, l, previousA, p + side, p - side, stemColour, 0.5, kStem);
    }
    previousLeft = l;
    previousRight = r;
    previousA = p - side;
    previousB = p + side;
  }
  // One leaf a third of the way up.
  const vec3 attach = mix(mix(f.base, control, 0.3), mix(control, f.head, 0.3), 0.3);
  const float leafAzimuth = kTau * meadowUnit(f.key, 16u);
  const vec3 out1 = normalize(vec3(cos(leafAzimuth), 0.5, sin(leafAzimuth)));
  const vec3 across1 = normalize(cross(out1, vec3(0, 1, 0))) * 0.008;
  const float leafLength = 0.04 + 0.04 * meadowUnit(f.key, 17u);
  const vec3 leafTip = attach + out1 * leafLength - vec3(0.0, 0.01, 0.0);
  const vec3 leafMid = attach + out1 * (0.45 * leafLength);
  quad(attach, leafMid + across1, leafTip, leafMid - across1, meadow.chart[13].rgb * 0.7, 0.55, kStem);
  // The head: a domed heart and a ring of cupped petals facing the light.
  vec3 t1, t2;
  frameOf(f.facing, t1, t2);
  const float radius = 0.02 + 0.028 * meadowUnit(f.key, 6u);
  const uint petals = 5u + uint(meadowUnit(f.key, 8u) * 3.999);
  const float turn = kTau * meadowUnit(f.key, 11u);
  const bool lightPetals = dot(petalColour, vec3(0.3, 0.55, 0.15)) > 0.35;
  const vec3 heart = lightPetals ? meadow.chart[6].rgb * 0.5 : meadow.chart[15].rgb;
  const vec3 top = f.head + f.facing * (0.25 * radius);
  const uint centre = addVertex(top);
  uint ring[6];
  vec3 ringAt[6];
  [[dont_unroll]] for (uint k = 0u; k < 6u; ++k) {
    const float a = kTau * float(k) / 6.0;
    ringAt[k] = f.head + (cos(a) * t1 + sin(a) * t2) * (0.28 * radius) + f.facing * (0.05 * radius);
    ring[k] = addVertex(ringAt[k]);
  }
  [[dont_unroll]] for (uint k = 0u; k < 6u; ++k) {
    const uint n = (k + 1u) % 6u;
    addFace(centre, ring[k], ring[n], top, ringAt[k], ringAt[n], heart, 0.2, kHeart);
  }
  const float petalHalf = 1.15 * sin(3.14159265 / float(petals)) * radius * 0.6;
  [[dont_unroll]] for (uint k = 0u; k < petals; ++k) {
    const float a = turn + kTau * float(k) / float(petals);
    const vec3 d = cos(a) * t1 + sin(a) * t2, w = cross(f.facing, d);
    const vec3 p0 = f.head + d * (0.2 * radius);
    const vec3 p1 = f.head + d * (0.62 * radius) + w * petalHalf + f.facing * (0.08 * radius);
    const vec3 p2 = f.head + d * (0.62 * radius) - w * petalHalf + f.facing * (0.08 * radius);
    const vec3 p3 = f.head + d * radius + f.facing * (0.24 * radius);
    const vec3 tint = petalColour * (0.92 + 0.16 * meadowUnit(f.key, 20u + k));
    quad(p0, p1, p3, p2, tint, 0.45, kPetal);
  }
}

// A small blossom on a one-triangle stem, for a flower seen from afar; `speck` draws a single triangle.
void blossom(ivec2 cell, uint slot, FlowerHead f, bool speck) {
  const vec3 colour = meadow.chart[flowerPatch(cell, slot, f.key)].rgb;
  const float r = speck ? 0.05 : 0.03;
  if (speck) {
    const vec3 a = f.head + vec3(-r, 0.0, -0.6 * r), b = f.head + vec3(r, 0.0, -0.6 * r), c = f.head + vec3(0.0, 0.02, r);
    addTriangle(addVertex(a), addVertex(b), addVertex(c), vec3(0, 1, 0), colour, 0.4, kDab);
    return;
  }
  const uint s0 = addVertex(f.base + vec3(-0.004, 0, 0)), s1 = addVertex(f.base + vec3(0.004, 0, 0)),
             s2 = addVertex(f.head);
  addTriangle(s0, s1, s2, normalize(vec3(0.0, 0.2, 1.0)), meadow.chart[3].rgb * 0.8, 0.5, kStem);
  vec3 t1, t2;
  frameOf(f.facing, t1, t2);
  const uint c = addVertex(f.head + f.facing * 0.004);
  uint rim[4];
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) {
    const float a = kTau * float(k) / 4.0 + meadowUnit(f.key, 11u);
    rim[k] = addVertex(f.head + (cos(a) * t1 + sin(a) * t2) * r);
  }
  [[dont_unroll]] for (uint k = 0u; k < 4u; ++k) addTriangle(c, rim[k], rim[(k + 1u) % 4u], f.facing, colour, 0.4, kDab);
}

void flowers(ivec2 cell, MeshPiece p) {
  const float t = meadow.timeBend.x;
  [[dont_unroll]] for (uint slot = p.flowerFirst; slot < p.flowerFirst + p.flowerCount; ++slot) {
    const float level = levelAt(clumpCentre(cell, slot));
    if (level < p.flowerLevels.x || level >= p.flowerLevels.y) continue;
    const bool exists = p.whole && flowerExists(cell, slot, level);
    const uint key = meadowKey(uint(cell.x), uint(cell.y), slot, kFlowerTag);
    if (!exists && !blossomShows(key, level)) continue;
    const FlowerHead f = flowerHead(cell, slot, t);
    // The walker parts the flowers in its way rather than looking through a petal.
    if (length(f.head.xz - eyePoint().xz) < 0.45) continue;
    if (exists) wholeFlower(cell, slot, f);
    else blossom(cell, slot, f, p.speck);
  }
}

// A near tile's pieces: its ground, eight runs of eight flower slots drawn whole, and 21 columns of grass.
MeshPiece nearPiece(uint piece) {
  MeshPiece p = MeshPiece(piece == 0u, 0u, 0u, vec2(0.0, 1.0), true, false, false, 0u, 0u, vec2(0.0), 0.0);
  if (piece >= 1u && piece <= 8u) {
    p.flowerFirst = 8u * (piece - 1u);
    p.flowerCount = 8u;
  } else if (piece > 8u) {
    p.nearGrass = true;
    p.grassGroup = piece - 9u;
  }
  return p;
}

// A middle tile's pieces: its ground (unless a nearer level laid it), eight runs of blossoms and two groups of
// coarse grass; the far piece: its ground (likewise), specks for all 64 slots and a sparse coarse grass.
MeshPiece fartherPiece(uint piece, bool middle, bool layGround) {
  if (!middle) return MeshPiece(layGround, 0u, 64u, vec2(2.0, 3.0), false, true, false, 7u, 4u, vec2(2.0, 3.0), 0.05);
  MeshPiece p = MeshPiece(piece == 0u && layGround, 0u, 0u, vec2(1.0, 2.0), false, false, false, 0u, 0u,
                          vec2(1.0, 2.0), 0.02);
  if (piece >= 1u && piece <= 8u) {
    p.flowerFirst = 8u * (piece - 1u);
    p.flowerCount = 8u;
  } else if (piece > 8u) {
    p.grassGroup = piece - 9u;
    p.grassAcross = 8u;
  }
  return p;
}

MeshPiece pieceOf(uint piece, bool hasNear, bool hasMiddle) {
  if (hasNear && piece < kNearPieces) return nearPiece(piece);
  if (hasNear) piece -= kNearPieces;
  const bool middle = hasMiddle && piece < kMiddlePieces;
  return fartherPiece(piece, middle, !hasNear && (middle || !hasMiddle));
}

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (index >= grid.x) return;
  const vec4 tile = visible.tiles[asks.pairs[2u * index]];
  const vec2 corner = tile.xy;
  const ivec2 cell = ivec2(floor(corner + 0.5));
  const float nearLevel = meadowLevel(tile.z), farLevel = meadowLevel(tile.w);
  const bool hasNear = nearLevel < 1.0, hasMiddle = farLevel > 0.0 && nearLevel < 2.0;
  const MeshPiece p = pieceOf(asks.pairs[2u * index + 1u], hasNear, hasMiddle);
  beginMesh(index);
  if (p.ground) ground(corner);
  flowers(cell, p);
  grass(corner, p);
  endMesh();
}
