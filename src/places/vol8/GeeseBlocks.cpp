/*
 * Packs the geese world into the three fixed-layout float blocks its shaders read, each written
 * fresh per frame around the shared header. The reed block copies its header from the marsh block,
 * so the marsh block has to be written first.
 */
#include "places/vol8/GeeseBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "places/vol8/GeeseWorld.h"

namespace lum {

void writeGeeseHeader(float* block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height,
                      float ringCount) {
  const auto w = static_cast<float>(std::max(width, 1u));
  const auto h = static_cast<float>(std::max(height, 1u));
  const float header[32] = {0, 1.6f, 0, 0.3249197f,
                            1.0f, 0, 0, w / h,
                            0, 0.9975641f, 0.0697565f, h,
                            0, 0.0697565f, -0.9975641f, w,
                            -0.16917877f, 0.0064999545f, -0.985564f, 0.0058f,
                            world.wind, world.shaderSeeds[0], std::fmod(world.drift, 64.0f), ringCount,
                            520.0f, std::fmod(world.gustPhase, 512.0796508789062f), world.high, 0,
                            world.windScroll[0], world.windScroll[1], world.shaderSeeds[1], 0};
  std::memcpy(block, header, sizeof header);
}

void writeGooseBlock(GooseBlock& block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height) {
  // Floats 32 to 35 stay zero except for the count at 32; goose instances start at 36, sixteen
  // floats each.
  std::fill(block.begin() + 32, block.end(), 0.0f);
  writeGeeseHeader(block.data(), world, width, height, 0);
  std::size_t count = 0;
  for (const GeeseBird& bird : world.birds) {
    if (!bird.inUse || count >= GeeseWorld::kBirds) continue;
    float* instance = block.data() + 36 + 16 * count;
    // The body's bob shrinks as the bird glides without effort, flares or folds: glide 1 with
    // effort 0 gives no bob at all.
    const float weight = (1 - bird.glide * (1 - bird.effort)) * (1 - bird.flare) * (1 - bird.fold) * 0.035f * bird.size;
    const float bob = weight * std::sin(2 * 3.14159265358979f * bird.wingPhase + 1.2f);
    const float values[16] = {bird.position.x, bird.position.y + bob, bird.position.z, bird.size,
                              bird.yaw, bird.pitch, bird.bank, bird.afloat,
                              bird.wingPose[0], bird.wingPose[1], bird.wingPose[2], bird.wingPose[3],
                              bird.wingPose[4], bird.fold, 0, 0};
    std::memcpy(instance, values, sizeof values);
    ++count;
  }
  block[kGeeseCountFloat] = static_cast<float>(count);
}

void writeMarshBlock(MarshBlock& block, const GeeseWorld& world, std::uint32_t width, std::uint32_t height) {
  std::fill(block.begin() + 32, block.end(), 0.0f);
  std::size_t rings = 0;
  for (const GeeseRing& ring : world.rings) {
    // Only living rings fill the up to 32 slots at floats 32..159. Each grows from radius 0.3 by
    // 1.6 per unit of age and fades by e^(−age/5), to about 0.37 of its strength at age 5.
    if (ring.strength <= 0 || rings >= 32) continue;
    float* entry = block.data() + 32 + 4 * rings;
    entry[0] = ring.x;
    entry[1] = ring.z;
    entry[2] = 0.3f + 1.6f * ring.age;
    entry[3] = ring.strength * std::exp(-ring.age / 5);
    ++rings;
  }
  for (std::size_t i = 0; i < world.waves.size(); ++i) {
    const GeeseWave& wave = world.waves[i];
    float* entry = block.data() + 160 + 4 * i;
    // Short waves swell with the gust and long ones with the wind, from 12% of their amplitude in
    // calm to all of it at 1.
    const float g = wave.isShort ? world.gust : world.wind;
    entry[0] = wave.k * wave.cosDir;
    entry[1] = wave.k * wave.sinDir;
    entry[2] = wave.phase;
    entry[3] = wave.amp * (0.12f + 0.88f * g);
  }
  // The header is written last because the ring count is known only after the loop.
  writeGeeseHeader(block.data(), world, width, height, static_cast<float>(rings));
}

void writeReedBlock(ReedBlock& block, const MarshBlock& marsh, const GeeseWorld& world) {
  std::copy(marsh.begin(), marsh.begin() + 32, block.begin());
  std::fill(block.begin() + 32, block.end(), 0.0f);
  const std::size_t count = std::min<std::size_t>(world.reeds.size(), 192);
  for (std::size_t i = 0; i < count; ++i) block[32 + i] = world.reeds[i].angle;
}

}  // namespace lum
