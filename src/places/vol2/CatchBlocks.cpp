/*
 * Turns the world's state into the flat blocks the shaders read. packUniforms copies the audio
 * glow values and one record per gem with optics chosen by kind. It also copies the gem template's
 * planes, computed once, and up to kMostGlints glints found by pairing each live traveller with
 * each live dark gem in reach. packShards copies each shard's centre, orientation, optics and
 * planes, then works out the tile masks from the records it has just written.
 */
#include "places/vol2/CatchBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lum {
namespace {

constexpr float kWidest = 1.05654f;  // the gem's widest reach at radius 1

// How far down the view a faller is, eased: near the top it shines like the walkers, in the lowest tenth it dulls.
float fallerShine(const CatchGem& gem) {
  const float h = CatchWorld::viewHalfHeight(gem.z);
  // (h + y) / 2h is the gem's height as a share of the view, 0 at the bottom. q runs from 0 to 1
  // between shares 0.1 and 0.92. A faller at y = 0 gives q ≈ 0.488 and a shine of about 0.48 after
  // the smoothstep.
  const float q = std::clamp(((h + gem.y) / (2 * h) - 0.1f) / 0.82f, 0.0f, 1.0f);
  return q * q * (3 - 2 * q);
}

CatchGemRecord recordOf(const CatchGem& gem) {
  CatchGemRecord record;
  record.position[0] = gem.x;
  record.position[1] = gem.y;
  record.position[2] = gem.z;
  record.radius = gem.radius;
  record.spinAngle = gem.spinAngle;
  record.kind = float(gem.kind);
  record.tiltY = gem.tiltY;
  record.tiltX = gem.tiltX;
  const float clear[3] = {0.06f, 0.09f, 0.13f};
  std::copy(clear, clear + 3, record.absorption);
  // These are the values every kind starts from; the switch below overrides them per kind.
  record.brilliance = 1;
  record.refraction = 2.417f;
  switch (gem.kind) {
    case CatchGem::Traveller: {
      record.dispersion = 0.028f;
      const float glow[3] = {2.6f, 1.9f, 1.05f};
      std::copy(glow, glow + 3, record.glow);
      break;
    }
    case CatchGem::DarkGem: {
      record.dispersion = 0.022f;
      const float dark[3] = {1.7f, 5.8f, 5.4f};
      std::copy(dark, dark + 3, record.absorption);
      // pulse swings between 0.55 and 1 as throbPhase turns.
      const float pulse = 0.55f + 0.45f * (0.5f + 0.5f * std::sin(gem.throbPhase));
      const float glow[3] = {0.12f * pulse, 0.004f * pulse, 0.007f * pulse};
      std::copy(glow, glow + 3, record.glow);
      break;
    }
    case CatchGem::Faller: {
      const float e = fallerShine(gem);
      record.dispersion = 0.028f * e;
      record.brilliance = e;
      // A dulled faller's refraction drops from 2.417 at full shine to 1.52 at none, and its
      // dispersion falls to 0.
      record.refraction = 2.417f - 0.897f * (1 - e);
      break;
    }
  }
  return record;
}

int packGlints(const CatchWorld& world, CatchGlint* glints) {
  int made = 0;
  for (const CatchGem& p : world.gems()) {
    if (p.kind != CatchGem::Traveller || p.gone) continue;
    for (const CatchGem& q : world.gems()) {
      // The cap is checked before each candidate, so the scan stops and returns as soon as the
      // last slot is filled.
      if (made >= CatchUniforms::kMostGlints) return made;
      if (q.kind != CatchGem::DarkGem || q.gone) continue;
      const float o = std::hypot(q.x - p.x, q.y - p.y);
      const float u = p.radius + q.radius;
      // Skips pairs at the same centre, whose direction would divide by zero. Also skips pairs
      // whose gap beyond both widest reaches is one combined radius or more.
      if (o < 1e-4f || o - kWidest * u >= u) continue;
      const float dirX = (q.x - p.x) / o, dirY = (q.y - p.y) / o;
      // Each end lies on the line between the centres, at the share of the distance set by that
      // gem's radius, capped at its widest reach. Two radius-1 gems 1.5 apart give a = b = 0.75,
      // so the ends meet midway; their gap is below zero, so apart = 1.
      const float a = std::min(o * p.radius / u, kWidest * p.radius);
      const float b = std::min(o * q.radius / u, kWidest * q.radius);
      const float apart = 1 - std::max(0.0f, o - kWidest * u) / u;
      CatchGlint& glint = glints[made++];
      glint.nearEnd[0] = p.x + dirX * a;
      glint.nearEnd[1] = p.y + dirY * a;
      glint.nearEnd[2] = p.z;
      glint.farEnd[0] = q.x - dirX * b;
      glint.farEnd[1] = q.y - dirY * b;
      glint.farEnd[2] = q.z;
      glint.strength =
          (0.45f + 0.55f * world.flash()) * apart * apart * (0.6f + 0.4f * glintNoise(p.id, q.id, world.worldTime()));
      // The tag packs the hit count, wrapped at 1024, in steps of 16, plus the id difference taken
      // modulo 16.
      glint.tag = float(16 * (world.hits() % 1024) + ((q.id - p.id) % 16));
    }
  }
  return made;
}

const std::array<std::array<float, 4>, GemCut::kPlanes>& templatePlanes() {
  static const std::array<std::array<float, 4>, GemCut::kPlanes> planes = [] {
    float made[GemCut::kPlanes][4];
    // gemPlanes fills a plain array, which is copied into a std::array so the function-local
    // static can hold it and be returned by reference. It runs on the first call only.
    gemPlanes(made, GemCut::kPlanes);
    std::array<std::array<float, 4>, GemCut::kPlanes> kept{};
    for (std::size_t i = 0; i < GemCut::kPlanes; ++i) std::copy(made[i], made[i] + 4, kept[i].begin());
    return kept;
  }();
  return planes;
}

}  // namespace

float bandGlow(float peak, float slow, float fast) {
  if (peak <= 0) return 0;
  // With peak 1, slow 0.5 and fast 0.675, the steady part gives 0.075 and the jump 0.225, 0.3 in
  // all; the most is 0.6. A zero or negative peak returns 0 before any division.
  return 0.15f * std::clamp(slow / peak, 0.0f, 1.0f) + 0.45f * std::clamp((fast - slow) / (0.35f * peak), 0.0f, 1.0f);
}

float glintNoise(std::uint32_t nearId, std::uint32_t farId, float worldTime) {
  // World time enters as a count of 0.05 s steps, clamped at 0, and is mixed with both ids before
  // the shift-and-multiply rounds below.
  std::uint32_t h = nearId * 7919u + farId + std::uint32_t(std::floor(std::max(0.0f, worldTime) / 0.05f)) * 0x9E3779B1u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The 32-bit hash is divided by 2^32 to place it on the unit interval.
  return float(double(h) / 4294967296.0);
}

void packUniforms(const CatchWorld& world, float seconds, CatchUniforms& block) {
  // Gems past kMostGems are left out of the block.
  const std::size_t count = std::min(world.gems().size(), CatchWorld::kMostGems);
  block.gemCount = float(count);
  block.seconds = seconds;
  block.aspect = world.aspect();
  // Both scales are written as 1 here; CatchEffect::scalePicture overwrites them after packing.
  block.scaleX = 1;
  block.scaleY = 1;
  block.flash = world.flash();
  for (int band = 0; band < 3; ++band)
    block.glow[band] = bandGlow(world.peakBand(band), world.slowBand(band), world.fastBand(band));
  // A loudest level of zero or below gives a share of 0 instead of a division by it.
  block.loudnessShare = world.loudest() <= 0 ? 0.0f : std::clamp(world.loudness() / world.loudest(), 0.0f, 1.0f);
  block.swell = std::clamp(world.bassSwell(), 0.0f, 1.0f);
  block.hitGlow = std::clamp(world.hitGlowFollower(), 0.0f, 1.0f);
  block.hatGlow = std::clamp(world.hatGlowFollower(), 0.0f, 1.0f);
  for (std::size_t i = 0; i < count; ++i) block.gems[i] = recordOf(world.gems()[i]);
  const auto& planes = templatePlanes();
  // The template planes do not change, but they are copied into the block on every fill.
  for (std::size_t i = 0; i < GemCut::kPlanes; ++i) std::copy(planes[i].begin(), planes[i].end(), block.planes[i]);
  block.glintCount = float(packGlints(world, block.glints));
}

void packShards(const CatchWorld& world, CatchShardBlock& block) {
  const std::size_t count = std::min(world.shards().size(), CatchWorld::kMostShards);
  block.count = float(count);
  for (std::size_t i = 0; i < count; ++i) {
    const CatchShard& shard = world.shards()[i];
    CatchShardRecord& record = block.shards[i];
    record.centre[0] = shard.x;
    record.centre[1] = shard.y;
    record.centre[2] = shard.z;
    record.size = shard.size;
    for (int row = 0; row < 3; ++row) {
      std::copy(shard.orientation[row], shard.orientation[row] + 3, record.orientation[row]);
      // Each orientation row is widened to four floats with a zero fourth, to fit the record's row
      // layout.
      record.orientation[row][3] = 0;
    }
    record.refraction = shard.refraction;
    record.dispersion = shard.dispersion;
    record.planeCount = float(shard.planeCount);
    const float clear[3] = {0.06f, 0.09f, 0.13f};
    std::copy(clear, clear + 3, record.absorption);
    // The shard's whole plane array is copied, whatever its planeCount.
    std::memcpy(block.planes[i], shard.planes, sizeof shard.planes);
  }
  // The masks are worked out from the first count records written above, so this call must come
  // after the loop.
  shardTileMasks(block.shards, count, world.aspect(), block.tiles);
}

}  // namespace lum
