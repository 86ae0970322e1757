/*
 * Owns the scene's time. settleCarpScene brings everything to a calm, seeded start before the
 * first frame. stepCarpScene advances the wind, then streamers, banners, walkers, clumps and boat,
 * all of which read the wind's base and gusts after it has stepped. fillCarpSceneBlock packs the
 * result into the block the shader reads.
 */
#include "painting/CarpScene.h"

#include "os/LaunchSeed.h"

namespace lum {
namespace {

// At 1/60 s a step, this is ten seconds of calm wind, and forty seconds for the walkers to spread
// along the road.
constexpr int kSettleSteps = 600;
constexpr int kWalkerSettleSteps = 2400;
constexpr double kSettleStep = 1.0 / 60;
constexpr float kCalm = 0.22f;
constexpr double kSettleBusy = 0.45;
constexpr std::uint32_t kWalkersTag = 0x43524F57;  // CROW
constexpr std::uint32_t kBoatTag = 0x424F4154;     // BOAT

void stepWindPieces(CarpScene& scene, float base, const std::array<CarpGust, 4>& gusts, double dt) {
  for (std::size_t i = 0; i < kCarpChains; ++i) {
    const CarpChainPlace& place = kCarpChainPlaces[i];
    stepStreamer(scene.chains[i], place.anchor, place.scale, *place.style, base, gusts, dt);
  }
  for (std::size_t i = 0; i < kCarpBanners; ++i) {
    stepCarpBanner(scene.banners[i], kCarpBannerPoles[i], base, gusts, dt);
  }
}

void placeBoatBySeed(CarpBoat& boat, std::uint32_t launch) {
  boat = CarpBoat{};
  const std::uint32_t s = seedFor(launch, kBoatTag);
  // Bit 16 of the seed picks the heading. The low sixteen bits place the boat between 1.5 and 6.0
  // along its route.
  boat.direction = (s & 0x10000u) != 0 ? 1.0f : -1.0f;
  placeCarpBoat(boat, static_cast<float>(s & 0xFFFFu) / 65535.0f * 4.5f + 1.5f);
}

}  // namespace

void settleCarpScene(CarpScene& scene, std::uint32_t launch) {
  scene.chains.fill(straightStreamer());
  scene.banners.fill(restingBanner());
  // Value-initialised gusts, so settling uses only the calm base wind.
  const std::array<CarpGust, 4> still{};
  for (int i = 0; i < kSettleSteps; ++i) {
    stepWindPieces(scene, kCalm, still, kSettleStep);
    stepCarpClumps(scene.clumps, kCalm, still, kSettleStep);
  }
  scene.walkers = CarpWalkers(seedFor(launch, kWalkersTag));
  for (int i = 0; i < kWalkerSettleSteps; ++i) stepCarpWalkers(scene.walkers, kSettleBusy, kSettleStep);
  placeBoatBySeed(scene.boat, launch);
}

void stepCarpScene(CarpScene& scene, const CarpSceneFrame& frame) {
  // A paused frame changes nothing, so the block refilled afterwards stays the same.
  if (frame.paused) return;
  const double level = carpLevel(frame.wave);
  scene.wind.step(level, frame.onset, frame.dt);
  const float base = scene.wind.baseWind();
  stepWindPieces(scene, base, scene.wind.gusts, frame.dt);
  stepCarpWalkers(scene.walkers, scene.busy.step(frame.wave, frame.dt), frame.dt);
  stepCarpClumps(scene.clumps, base, scene.wind.gusts, frame.dt);
  // The boat is driven by the wind's smoothed level, not the raw level of this frame's wave.
  driveCarpBoat(scene.boat, static_cast<float>(scene.wind.smoothedLevel), frame.beats, frame.aspect, frame.dt);
  swayCarpBoat(scene.boat, base, scene.wind.gusts, frame.dt);
}

void fillCarpSceneBlock(CarpScene& scene) {
  CarpSceneBlock& block = scene.block;
  for (std::size_t i = 0; i < kCarpChains; ++i) block.chains[i] = carpChainRecord(scene.chains[i], kCarpChainPlaces[i]);
  for (std::size_t i = 0; i < kCarpBanners; ++i) {
    packCarpBanner(block.banners[i], kCarpBannerPoles[i], scene.banners[i]);
  }
  packCarpWalkers(block, scene.walkers.walkers);
  for (std::size_t i = 0; i < kCarpClumps; ++i) block.leans[i] = scene.clumps[i].lean;
  // Zeroed so the part of the block after the leans is always defined.
  block.afterLeans = {};
  block.boat = carpBoatRecord(scene.boat);
}

}  // namespace lum
