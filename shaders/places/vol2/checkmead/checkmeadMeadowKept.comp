#version 460
// One thread a mesh ask: the ask {tile, piece} names one square metre of ground and one piece of its detail,
// and the thread writes that piece's mesh into its own slot. Each element of the meadow (a flower, a grass
// blade, the ground) is drawn at the detail of its own distance: near pieces hold whole flowers of stem, leaf,
// heart and petals and bent grass blades; middle pieces small blossoms and single-triangle blades; the far piece
// specks of colour and tufts. A tile's first level also lays its ground.
#extension GL_GOOGLE_include_directive : require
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
  const uint bl = addVertex(base - side), br = addVertex(base + side), t = addVertex(tip);
  if (coarse) {
    addFace(bl, br, t, base - side, base + side, tip, colour, 0.6, kGrass);
    return;
  }
  const vec3 mid = base + vec3(0.3 * bend.x, 0.55 * height * (1.0 - 0.5 * drop), 0.3 * bend.y);
  const uint ml = addVertex(mid - 0.7 * side), mr = addVertex(mid + 0.7 * side);
  addFace(bl, br, mr, base - side, base + side, mid + 0.7 * side, colour * 0.8, 0.6, kGrass);
  addFace(bl, mr, ml, base - side, mid + 0.7 * side, mid - 0.7 * side, colour * 0.8, 0.6, kGrass);
  addFace(ml, mr, t, mid - 0.7 * side, mid + 0.7 * side, tip, colour, 0.6, kGrass);
}

void nearGrass(vec2 corner, uint group) {
  for (uint j = 0u; j < kBladesPerGroup; ++j) {
    const uint key = meadowKey(uint(int(corner.x)), uint(int(corner.y)), 1000u + group * kBladesPerGroup + j, kGrassTag);
    const vec2 at = corner + vec2((float(group) + meadowUnit(key, 1u)) / float(kNearGrassGroups),
                                  (float(j) + meadowUnit(key, 2u)) / float(kBladesPerGroup));
    const float level = levelAt(at);
    if (level >= 1.0 || meadowUnit(key, 3u) >= 1.0 - 0.55 * level) continue;
    const float tall = meadowUnit(key, 5u) > 0.9 ? 0.18 : 0.0;
    blade(at, key, 0.1 + 0.22 * meadowUnit(key, 4u) + tall, 0.009 + 0.008 * meadowUnit(key, 12u), false);
  }
}

void coarseGrass(vec2 corner, uint group, uint across, float lowLevel, float highLevel, float width) {
  for (uint k = 0u; k < across * across; ++k) {
    const uint key = meadowKey(uint(int(corner.x)), uint(int(corner.y)), 5000u + group * 64u + k, kGrassTag);
    const vec2 at = corner + (vec2(float(k % across), float(k / across)) +
                              vec2(meadowUnit(key, 1u), meadowUnit(key, 2u))) / float(across);
    const float level = levelAt(at);
    if (level < lowLevel || level >= highLevel) continue;
    blade(at, key, 0.18 + 0.17 * meadowUnit(key, 4u), width, true);
  }
}

// A flower that is not drawn whole (too far, or thinned out) may still show as a blossom of its colour.
bool blossomShows(uint key, float level) { return meadowUnit(key, 15u) < 0.45 * clamp(level, 0.0, 1.0); }

void frameOf(vec3 facing, out vec3 t1, out vec3 t2) {
  const vec3 helper = abs(facing.y) < 0.9 ? vec3(0, 1, 0) : vec3(1, 0, 0);
  t1 = normalize(cross(facing, helper));
  t2 = cross(facing, t1);
}

void wholeFlower(ivec2 cell, uint slot, FlowerHead f) {
  const vec3 petalColour = meadow.chart[flowerPatch(cell, slot, f.key)].rgb;
  const vec3 stemColour = meadow.chart[3].rgb * 0.9;
  // The stem: a ribbon along a curve from the ground to the head, turned to face the eye.
  const vec3 control = f.base + vec3(0.25 * (f.head.x - f.base.x), 0.6 * f.stem, 0.25 * (f.head.z - f.base.z));
  uint previousLeft = 0u, previousRight = 0u;
  vec3 previousA = f.base, previousB = f.base;
  for (uint k = 0u; k <= 4u; ++k) {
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
  const uint la = addVertex(attach), lb = addVertex(leafMid + across1), lc = addVertex(leafTip),
             ld = addVertex(leafMid - across1);
  addFace(la, lb, lc, attach, leafMid + across1, leafTip, meadow.chart[13].rgb * 0.7, 0.55, kStem);
  addFace(la, lc, ld, attach, leafTip, leafMid - across1, meadow.chart[13].rgb * 0.7, 0.55, kStem);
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
  for (uint k = 0u; k < 6u; ++k) {
    const float a = kTau * float(k) / 6.0;
    ringAt[k] = f.head + (cos(a) * t1 + sin(a) * t2) * (0.28 * radius) + f.facing * (0.05 * radius);
    ring[k] = addVertex(ringAt[k]);
  }
  for (uint k = 0u; k < 6u; ++k) {
    const uint n = (k + 1u) % 6u;
    addFace(centre, ring[k], ring[n], top, ringAt[k], ringAt[n], heart, 0.2, kHeart);
  }
  const float petalHalf = 1.15 * sin(3.14159265 / float(petals)) * radius * 0.6;
  for (uint k = 0u; k < petals; ++k) {
    const float a = turn + kTau * float(k) / float(petals);
    const vec3 d = cos(a) * t1 + sin(a) * t2, w = cross(f.facing, d);
    const vec3 p0 = f.head + d * (0.2 * radius);
    const vec3 p1 = f.head + d * (0.62 * radius) + w * petalHalf + f.facing * (0.08 * radius);
    const vec3 p2 = f.head + d * (0.62 * radius) - w * petalHalf + f.facing * (0.08 * radius);
    const vec3 p3 = f.head + d * radius + f.facing * (0.24 * radius);
    const vec3 tint = petalColour * (0.92 + 0.16 * meadowUnit(f.key, 20u + k));
    const uint i0 = addVertex(p0), i1 = addVertex(p1), i2 = addVertex(p2), i3 = addVertex(p3);
    addFace(i0, i1, i3, p0, p1, p3, tint, 0.45, kPetal);
    addFace(i0, i3, i2, p0, p3, p2, tint, 0.45, kPetal);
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
  for (uint k = 0u; k < 4u; ++k) {
    const float a = kTau * float(k) / 4.0 + meadowUnit(f.key, 11u);
    rim[k] = addVertex(f.head + (cos(a) * t1 + sin(a) * t2) * r);
  }
  for (uint k = 0u; k < 4u; ++k) addTriangle(c, rim[k], rim[(k + 1u) % 4u], f.facing, colour, 0.4, kDab);
}

void flowers(ivec2 cell, uint first, uint count, float lowLevel, float highLevel, bool whole, bool speck) {
  const float t = meadow.timeBend.x;
  for (uint slot = first; slot < first + count; ++slot) {
    const float level = levelAt(clumpCentre(cell, slot));
    if (level < lowLevel || level >= highLevel) continue;
    const bool exists = whole && flowerExists(cell, slot, level);
    const uint key = meadowKey(uint(cell.x), uint(cell.y), slot, kFlowerTag);
    if (!exists && !blossomShows(key, level)) continue;
    const FlowerHead f = flowerHead(cell, slot, t);
    // The walker parts the flowers in its way rather than looking through a petal.
    if (length(f.head.xz - eyePoint().xz) < 0.45) continue;
    if (exists) wholeFlower(cell, slot, f);
    else blossom(cell, slot, f, speck);
  }
}

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (index >= grid.x) return;
  const vec4 tile = visible.tiles[asks.pairs[2u * index]];
  uint piece = asks.pairs[2u * index + 1u];
  const vec2 corner = tile.xy;
  const ivec2 cell = ivec2(floor(corner + 0.5));
  const float nearLevel = meadowLevel(tile.z), farLevel = meadowLevel(tile.w);
  const bool hasNear = nearLevel < 1.0, hasMiddle = farLevel > 0.0 && nearLevel < 2.0;
  beginMesh(index);
  bool first = true;
  if (hasNear && piece < kNearPieces) {
    if (piece == 0u) ground(corner);
    else if (piece <= 8u) flowers(cell, 8u * (piece - 1u), 8u, 0.0, 1.0, true, false);
    else nearGrass(corner, piece - 9u);
  } else {
    if (hasNear) {
      piece -= kNearPieces;
      first = false;
    }
    if (hasMiddle && piece < kMiddlePieces) {
      if (piece == 0u) {
        if (first) ground(corner);
      } else if (piece <= 8u) {
        flowers(cell, 8u * (piece - 1u), 8u, 1.0, 2.0, false, false);
      } else {
        coarseGrass(corner, piece - 9u, 8u, 1.0, 2.0, 0.02);
      }
    } else {
      if (hasMiddle) first = false;
      if (first) ground(corner);
      flowers(cell, 0u, 64u, 2.0, 3.0, false, true);
      coarseGrass(corner, 7u, 4u, 2.0, 3.0, 0.05);
    }
  }
  endMesh();
}
