#pragma once
// The state of the goldfish tank and the processor's share of each frame: the water's twenty-four waves, the
// school, the moray and the chest; every frame it sets the camera and the sub-pixel jitter, fills the blocks the
// kernels read, lists the meshes to place and steps the creatures.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol1/aquarium/AquariumChest.h"
#include "places/vol1/aquarium/AquariumMoray.h"
#include "places/vol1/aquarium/GoldfishSchool.h"
#include "render/Resources.h"

namespace lum {

constexpr int kAquariumWaves = 24;
constexpr int kFishSlots = 8;

// The meshes' ids in the order the place adds them; -1 for a mesh the traced scene refused.
struct AquariumMeshIds {
  enum Fixed { Sand, BackGlass, FrontGlass, LeftGlass, RightGlass, Surface, Moray, Chest, ChestLid, FirstRock };
  static constexpr int kFirstFish = FirstRock + 6;
  std::array<int, kFirstFish + 2 * kFishSlots> ids{};
  AquariumMeshIds() { ids.fill(-1); }
  int fishBody(int i) const { return ids[static_cast<std::size_t>(kFirstFish + 2 * i)]; }
  int fishFins(int i) const { return ids[static_cast<std::size_t>(kFirstFish + 2 * i + 1)]; }
};

// The trace's ray masks: its first rays ask every mask, its shadow rays `kTankShadowMask`. The sand lies on the
// solid mask, so that it shades itself where the light falls low over its pit; where the processor draws it lies
// on one of its own that the shadow rays pass by, as a ray from the sand otherwise walks the sand's many small
// triangles around where it starts, and the sun stands too high over the shallow pit for it to darken much.
constexpr std::uint32_t kTankSolidMask = 1, kTankClearMask = 2, kTankFinsMask = 4, kTankUnshadowingSandMask = 8;
constexpr std::uint32_t kTankShadowMask = kTankSolidMask | kTankFinsMask;

// Instance parts the trace shader tells surfaces apart by.
enum class TankPart : std::uint32_t { Sand = 0, Glass = 1, Surface = 2, FishBody = 4, FishFins = 5, Moray = 6, Prop = 7 };

struct AquariumFrame {
  double seconds = 0;
  float dt = 0;
  TankMusic music;
  unsigned tracedWidth = 1;
  unsigned tracedHeight = 1;
  float stretch = 1;  // made width over traced width
  std::uint64_t frameIndex = 0;
  bool processor = false;  // the graphics are drawn by the processor
};

class AquariumScene {
 public:
  static constexpr float kWideAspect = 1.7877778f;

  explicit AquariumScene(std::uint32_t seed);

  static std::uint32_t sandMask(bool processor) { return processor ? kTankUnshadowingSandMask : kTankSolidMask; }

  void setPicture(bool shown, float fade, float brightness);
  void update(const AquariumFrame& frame, const AquariumMeshIds& meshes,
              std::vector<vulkan::TracedInstance>& instances, std::array<float, 96>& traceBlock);

  const std::array<float, 196>& wavesBlock() const { return waves_; }
  const std::array<float, 16>& causticBlock() const { return caustic_; }
  const std::array<float, 192>& fishBlock() const { return fishBlock_; }
  const std::vector<TankObstacle>& obstacles() const { return obstacles_; }
  const std::array<float, 2>& jitter() const { return jitter_; }
  const GoldfishSchool& school() const { return school_; }
  const AquariumMoray& moray() const { return moray_; }
  const AquariumChest& chest() const { return chest_; }

 private:
  void seedWaves();
  void moveWaves(double seconds);
  void fillTraceBlock(const AquariumFrame& frame, float aspect, std::array<float, 96>& block) const;
  void listObstacles(bool wide);

  bool pictureShown_ = false;
  float pictureFade_ = 0;
  float pictureBrightness_ = 0;
  std::uint32_t seed_;
  std::array<float, 196> waves_{};
  std::array<float, 16> caustic_{};
  std::array<float, kAquariumWaves> basePhases_{};
  std::array<float, 16> viewProjection_{};
  std::array<float, 16> previousViewProjection_{};
  bool previousSet_ = false;
  std::array<float, 2> jitter_{};
  GoldfishSchool school_;
  AquariumMoray moray_;
  AquariumChest chest_;
  std::array<float, 192> fishBlock_{};
  std::vector<TankObstacle> obstacles_;
  std::array<TankVec, kFishSlots> fishPlaces_{};
};

}  // namespace lum
