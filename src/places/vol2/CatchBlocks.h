#pragma once
// What the Catch's shaders know of the game, refilled every frame: the uniform block (the gems, the music's glow
// values, the gem template's planes and the glints between travellers and dark gems), the shard block (the
// shards with their planes and the screen tiles they cover) and the carving block of the carved title.
#include <cstdint>

#include "places/vol2/CatchWorld.h"
#include "places/vol2/ShardCells.h"

namespace lum {

struct CatchGemRecord {
  float position[3] = {0, 0, 0};
  float radius = 0;
  float spinAngle = 0;
  float kind = 0;
  float dispersion = 0;
  float brilliance = 0;
  float absorption[3] = {0, 0, 0};
  float pad44 = 0;
  float glow[3] = {0, 0, 0};
  float pad60 = 0;
  float refraction = 0;
  float tiltY = 0;
  float tiltX = 0;
  float pad76 = 0;
  float zero80[8] = {};
};
static_assert(sizeof(CatchGemRecord) == 112);

// A spark between a traveller and a dark gem near each other.
struct CatchGlint {
  float nearEnd[3] = {0, 0, 0};
  float strength = 0;
  float farEnd[3] = {0, 0, 0};
  float tag = 0;
};
static_assert(sizeof(CatchGlint) == 32);

struct CatchUniforms {
  static constexpr int kMostGlints = 9;

  float gemCount = 0;
  float seconds = 0;
  float aspect = 0;
  float scaleX = 1;
  float scaleY = 1;
  float flash = 0;
  float glintCount = 0;
  float pad28 = 0;
  float glow[3] = {0, 0, 0};  // low, middle, high
  float loudnessShare = 0;
  float swell = 0;
  float hitGlow = 0;
  float hatGlow = 0;
  float pad60 = 0;
  float zero64[4] = {};
  CatchGemRecord gems[CatchWorld::kMostGems] = {};
  float planes[GemCut::kPlanes][4] = {};
  CatchGlint glints[kMostGlints] = {};
};
static_assert(sizeof(CatchUniforms) == 4608);
static_assert(offsetof(CatchUniforms, gems) == 80);
static_assert(offsetof(CatchUniforms, planes) == 3664);
static_assert(offsetof(CatchUniforms, glints) == 4320);

struct CatchShardBlock {
  float count = 0;
  float zero4[3] = {};
  CatchShardRecord shards[CatchWorld::kMostShards] = {};
  float planes[CatchWorld::kMostShards][ShardCell::kMostFaces][4] = {};
  ShardTileMasks tiles;
};
static_assert(sizeof(CatchShardBlock) == 79888);
static_assert(offsetof(CatchShardBlock, planes) == 10768);
static_assert(offsetof(CatchShardBlock, tiles) == 72208);

struct CatchCarving {
  float showing = 0;
  float fading = 0;
  float cursorLine = 0;
  float cursorX = 0;
  float lineTops[2] = {0, 0};
  float lineBottoms[2] = {0, 0};
  float cursorXAgain = 0;
  float lineMiddle = 0;
  float letterSeconds = 0;
  float letterSeed = 0;
  float noCarve = 0;
  float visibility = 0;
};
static_assert(sizeof(CatchCarving) == 56);

// A band's glow: a steady part from how loud it runs against its peak, and a jump when it rises fast.
float bandGlow(float peak, float slow, float fast);

// A noise value in [0, 1) for a pair of gems that changes twenty times a second of world time.
float glintNoise(std::uint32_t nearId, std::uint32_t farId, float worldTime);

// Fills the block, which the caller has zeroed: the scales are written as 1.
void packUniforms(const CatchWorld& world, float seconds, CatchUniforms& block);
// Fills the shard block; with no shard the records and planes keep what they held.
void packShards(const CatchWorld& world, CatchShardBlock& block);

}  // namespace lum
