/*
 * Runs the tank's per-frame work on the processor side. The constructor seeds twenty-four water
 * waves. Each update then builds the fixed camera's matrix, fills the 96-float trace block,
 * advances the wave phases and rebuilds the instance list from scratch. Creatures step in a fixed
 * order: obstacles are taken from the moray's and the chest's current transforms, the school steps
 * around them, the first eight fish positions feed the moray, and then the chest lid steps. Rocks
 * exist, as obstacles and as instances, only when the traced aspect is wider than kWideAspect.
 */
#include "places/vol1/aquarium/AquariumScene.h"

#include <algorithm>
#include <cmath>

#include "rays/TraceScale.h"

namespace lum {
namespace {

// Serves as the tangent of half the vertical field. Its reciprocal is the projection's y scale
// 1.8748074, and the x scale divides it by the aspect as well.
constexpr float kHalfFieldTangent = 0.53338814f;
constexpr std::array<float, 16> kCausticBlock{-0.30578834f, 0.91736495f, 0.2548236f, 1.0f,  1.55f, 1.62f,
                                              1.78f,        0.0f,        0.36f,      0.082f, 0.044f, 0.0f,
                                              -1.0f,        -0.60388434f, 0.0032442035f, 0.0030194216f};
// The rocks as the fish keep clear of them, and where each one stands on the sand.
constexpr TankObstacle kRockObstacles[6] = {{-0.82f, 0.2185f, -0.47f, 0.252f}, {-0.69f, 0.1335f, -0.53f, 0.132f},
                                            {-0.88f, 0.108f, -0.33f, 0.096f},  {0.83f, 0.193f, -0.48f, 0.216f},
                                            {0.7f, 0.1505f, -0.54f, 0.156f},   {0.89f, 0.1165f, -0.35f, 0.108f}};
constexpr TankVec kRockPlaces[6] = {{-0.82f, 0.1135f, -0.47f}, {-0.69f, 0.0785f, -0.53f}, {-0.88f, 0.068f, -0.33f},
                                    {0.83f, 0.103f, -0.48f},   {0.7f, 0.0855f, -0.54f},   {0.89f, 0.0715f, -0.35f}};

// Adds nothing when the mesh id is negative, which is how a mesh the traced scene refused stays
// out. user0 carries the TankPart and user1 the fish index; `before` is last frame's transform.
void place(std::vector<vulkan::TracedInstance>& out, int mesh, TankPart part, std::uint32_t index,
           std::uint32_t mask, const TankTransform& now, const TankTransform& before) {
  if (mesh < 0) return;
  vulkan::TracedInstance instance;
  instance.meshIndex = static_cast<std::uint32_t>(mesh);
  instance.user0 = static_cast<std::uint32_t>(part);
  instance.user1 = index;
  instance.instanceMask = mask;
  instance.worldTransform = now;
  instance.lastTransform = before;
  out.push_back(instance);
}

void put(std::array<float, 96>& block, std::size_t at, std::initializer_list<float> values) {
  std::copy(values.begin(), values.end(), block.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// Two slots for the moray and chest plus one per rock, so listObstacles refills the vector each
// frame without growing it.
AquariumScene::AquariumScene(std::uint32_t seed) : seed_(seed), school_(seed), moray_(seed), chest_(seed) {
  obstacles_.reserve(2 + std::size(kRockObstacles));
  seedWaves();
}

void AquariumScene::setPicture(bool shown, float fade, float brightness) {
  pictureShown_ = shown;
  pictureFade_ = std::isfinite(fade) ? std::clamp(fade, 0.0f, 1.0f) : 0.0f;
  pictureBrightness_ = std::isfinite(brightness) ? std::clamp(brightness, 0.0f, 1.0f) : 0.0f;
}

// Twenty-four waves from 0.05 to 0.38 tank units long, every one equally steep, in seeded directions and phases.
void AquariumScene::seedWaves() {
  std::uint32_t s = seed_ * 0x9E3779B1u + 0x9E3779B9u;
  constexpr float kTurn = 6.2831855f;
  for (int i = 0; i < kAquariumWaves; ++i) {
    // The exponent is linear in i, so the wavelengths are evenly spaced on a log scale. Each wave
    // is the same factor longer than the last, sampled at the middle of its 1/24 step.
    const float wavelength = std::exp(-2.9957323f + 2.0794415f * (static_cast<float>(i) + 0.5f) / 24.0f);
    const float k = kTurn / wavelength;
    const float theta = kTurn * tankDraw(s);
    // Deep-water dispersion with a capillary term: omega squared is g k plus g times 0.00272
    // squared times k cubed, so short waves run faster than gravity alone would make them.
    const float omega = std::sqrt(9.81f * k * (1.0f + (0.00272f * k) * (0.00272f * k)));
    const float phase = kTurn * tankDraw(s);
    float* wave = waves_.data() + 4 + 8 * i;
    // The record is eight floats after a four-float header: direction x and z, wavenumber, angular
    // speed, amplitude, current phase, last phase and a zero. An amplitude of 0.045 / k gives k
    // times amplitude 0.045 for every wave, and 4 + 24 * 8 fills the 196 floats.
    const float record[8] = {std::cos(theta), std::sin(theta), k, omega, 0.045f / k, phase, phase, 0};
    std::copy(std::begin(record), std::end(record), wave);
    basePhases_[static_cast<std::size_t>(i)] = phase;
  }
  waves_[0] = waves_[1] = 1.0f;
}

void AquariumScene::moveWaves(double seconds) {
  waves_[1] = waves_[0];
  waves_[0] = 1.0f;
  for (int i = 0; i < kAquariumWaves; ++i) {
    float* wave = waves_.data() + 4 + 8 * i;
    wave[6] = wave[5];
    // Computed in double before reducing modulo a turn, so a long running time keeps its
    // precision. fmod keeps the dividend's sign, so the stored phase lies within one turn either
    // side of zero.
    wave[5] = static_cast<float>(std::fmod(static_cast<double>(basePhases_[static_cast<std::size_t>(i)]) -
                                               static_cast<double>(wave[3]) * seconds,
                                           6.283185307179586));
  }
}

void AquariumScene::fillTraceBlock(const AquariumFrame& frame, float aspect, std::array<float, 96>& block) const {
  const float w = static_cast<float>(std::max(frame.tracedWidth, 1u));
  const float h = static_cast<float>(std::max(frame.tracedHeight, 1u));
  std::copy(viewProjection_.begin(), viewProjection_.end(), block.begin());
  std::copy(previousViewProjection_.begin(), previousViewProjection_.end(), block.begin() + 16);
  put(block, 32, {0, 0.24f, -0.02f, kHalfFieldTangent, 1.0f, -0.0f, 0.0f, aspect, 0, 1, 0, 0, 0, 0, -1, 0});
  put(block, 48, {kCausticBlock[0], kCausticBlock[1], kCausticBlock[2], 0.02f, 1.55f, 1.62f, 1.78f, 0});
  put(block, 56, {0.07f, 0.075f, 0.085f, 0, 0.09f, 0.098f, 0.11f, 0, 0.34f, 0.06f, 0.02f, 0});
  put(block, 68, {0.1f, 0.11f, 0.12f, 0, 0.8f, 0.54f, 0.28f, 0});
  // Wraps at 2^24 because a float holds every integer exactly only up to that bound.
  put(block, 76, {jitter_[0], jitter_[1], static_cast<float>(frame.frameIndex % (1u << 24)),
                  static_cast<float>(frame.seconds), w, h, 1.0f / w, 1.0f / h});
  put(block, 84, {0.1185838f, 0.12090185f, 0.11581513f, 0});
  put(block, 88, {pictureShown_ ? 1.0f : 0.0f, pictureFade_, pictureShown_ ? 0.55f * pictureBrightness_ : 0.242f,
                  0.55f, 0.09f, 0.059f, 0.032f, 0.25f});
}

void AquariumScene::listObstacles(bool wide) {
  obstacles_.clear();
  const TankTransform& moray = moray_.transform();
  // Order is the moray, then the chest, then the rocks. The moray's obstacle has a fixed x and z
  // and takes only its height from element 7, the y translation of the row-major 3x4 transform,
  // raised by 0.09.
  obstacles_.push_back({0.14f, moray[7] + 0.09f, -0.455f, 0.07f});
  const TankTransform& chest = chest_.chest;
  obstacles_.push_back({chest[3], chest[7] + 0.05f, chest[11], 0.075f});
  if (wide) obstacles_.insert(obstacles_.end(), std::begin(kRockObstacles), std::end(kRockObstacles));
}

void AquariumScene::update(const AquariumFrame& frame, const AquariumMeshIds& meshes,
                           std::vector<vulkan::TracedInstance>& instances, std::array<float, 96>& traceBlock) {
  const float w = static_cast<float>(std::max(frame.tracedWidth, 1u));
  const float h = static_cast<float>(std::max(frame.tracedHeight, 1u));
  const float aspect = w / h;
  viewProjection_ = {1.0f / (aspect * kHalfFieldTangent), 0, 0, 0, 0, 1.8748074f, 0, 0, 0, 0, 0.00050025014f, -1,
                     0, -0.44995376f, 0.010015007f, -0.02f};
  // On the first frame the previous matrix equals the current one, so no false motion appears.
  if (!previousSet_) {
    previousViewProjection_ = viewProjection_;
    previousSet_ = true;
  }
  traceJitter(frame.frameIndex, frame.stretch, jitter_[0], jitter_[1]);
  fillTraceBlock(frame, aspect, traceBlock);
  // Must follow fillTraceBlock, which wrote the old matrix. The matrix depends only on aspect, so
  // the two differ only on a frame where the traced shape changes.
  previousViewProjection_ = viewProjection_;
  moveWaves(frame.seconds);
  caustic_ = kCausticBlock;
  instances.clear();
  const auto& ids = meshes.ids;
  for (int fixed = AquariumMeshIds::Sand; fixed <= AquariumMeshIds::Surface; ++fixed) {
    const TankPart part = fixed == AquariumMeshIds::Sand    ? TankPart::Sand
                          : fixed == AquariumMeshIds::Surface ? TankPart::Surface
                                                              : TankPart::Glass;
    const std::uint32_t mask = part == TankPart::Sand ? sandMask(frame.processor) : kTankClearMask;
    place(instances, ids[static_cast<std::size_t>(fixed)], part, 0, mask, kTankIdentity, kTankIdentity);
  }
  const bool wide = aspect > kWideAspect;
  listObstacles(wide);
  school_.step(frame.dt, frame.music, obstacles_);
  const auto fish = school_.fish();
  // Fish beyond kFishSlots get no places, no look data and no instances.
  const std::size_t listed = std::min<std::size_t>(kFishSlots, fish.size());
  for (std::size_t i = 0; i < listed; ++i) fishPlaces_[i] = fish[i].position;
  moray_.update(frame.dt, frame.music, school_.playing(), std::span<const TankVec>(fishPlaces_.data(), listed));
  place(instances, ids[AquariumMeshIds::Moray], TankPart::Moray, 0, kTankSolidMask, moray_.transform(),
        moray_.transform());
  chest_.stepLid(frame.dt, frame.music, school_.playing());
  place(instances, ids[AquariumMeshIds::Chest], TankPart::Prop, 0, kTankSolidMask, chest_.chest, chest_.chest);
  if (wide)
    for (std::size_t r = 0; r < std::size(kRockPlaces); ++r) {
      const TankVec p = kRockPlaces[r];
      const TankTransform at{1, 0, 0, p.x, 0, 1, 0, p.y, 0, 0, 1, p.z};
      place(instances, ids[AquariumMeshIds::FirstRock + r], TankPart::Prop, 0, kTankSolidMask, at, at);
    }
  place(instances, ids[AquariumMeshIds::ChestLid], TankPart::Prop, 0, kTankSolidMask, chest_.lid,
        chest_.lidBefore);
  for (std::size_t i = 0; i < listed; ++i) {
    // The look is copied before the mesh check, so the fish block stays filled even for a fish
    // whose meshes were refused.
    std::copy(fish[i].look.begin(), fish[i].look.end(), fishBlock_.begin() + static_cast<std::ptrdiff_t>(24 * i));
    const int body = meshes.fishBody(static_cast<int>(i)), fins = meshes.fishFins(static_cast<int>(i));
    if (body < 0 || fins < 0) continue;
    const auto index = static_cast<std::uint32_t>(i);
    const int n = static_cast<int>(i);
    const TankTransform &now = school_.transformNow(n), &before = school_.transformBefore(n);
    place(instances, body, TankPart::FishBody, index, kTankSolidMask, now, before);
    place(instances, fins, TankPart::FishFins, index, kTankFinsMask, now, before);
  }
}

}  // namespace lum
