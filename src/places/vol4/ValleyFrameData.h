#pragma once
// What the valley's shaders are handed each frame, packed on the processor: the 736-byte constant block (the
// picture's shape, the weather with the clouds' phase split into an exactly reduced coarse part and a small
// fine part, the landmarks, the planes, the parachute), the balloon and truck instances, the animals sorted
// farthest first, and the size the view is baked at under the pixel budget. Fixed arrays: nothing allocates.
#include <array>
#include <cstdint>

#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyScene.h"
#include "render/Geometry.h"

namespace lum {

// The valley's weather, never changed: sky and haze numbers, the valley's 0.52-radian turn, the wind, the
// clouds' height and the light's strength.
struct ValleyWeather {
  std::array<float, 12> values{90, 70, 0.52f, 0.24f, 1.0f, 0.35f, 1800, 1.0f, 45, 0.06f, 1.0f, 0};
};

struct ValleyConstants {
  static constexpr std::size_t kPlanes = 152;
  static constexpr std::size_t kJumper = 172;
  std::array<float, 184> values{};
};
static_assert(sizeof(ValleyConstants) == 736);

// One frame's balloons (ordinary ones and the close pass, then big ones, in 111 slots of 12 floats) and the
// six trucks after them (8 floats each): 5,520 bytes.
struct ValleyBalloonInstances {
  static constexpr std::size_t kSlots = 111;
  std::array<float, kSlots * 12 + 6 * 8> values{};
  std::uint32_t ordinaryCount = 0, bigCount = 0;
};
static_assert(sizeof(ValleyBalloonInstances::values) == 5520);

// The home flock and the dogs first (the close animals, drawn with their shadows), then the other sheep; each
// group farthest first. 8 floats an animal: x, z, heading, pose, walk phase, speed, id mod 997, dog.
struct ValleyAnimalInstances {
  static constexpr std::size_t kMost = ValleyLand::kSheep + ValleyLand::kDogs;
  std::array<std::array<float, 8>, kMost> animals{};
  std::uint32_t count = 0, closeCount = 0;
};
static_assert(sizeof(ValleyAnimalInstances::animals) == 12352);

namespace valley {

// The 80 weather floats: the record, the fine phase below 1024 and the wind's noise offsets at the coarse phase.
void weatherBlock(float out[80], const ValleyWeather& weather, const std::array<float, 3>& fixed, double phase,
                  double coarse);
// The block for a picture of shape `aspect`; live draws give the rows of the view baked and the old view's
// shape (0 when none), bakes give 0 for both.
void fillConstants(ValleyConstants& out, const ValleyScene& scene, const ValleyLandmarks& landmarks, float aspect,
                   float rowsBaked, float oldAspect);
void packBalloons(ValleyBalloonInstances& out, const ValleyBalloons& sky);
void packAnimals(ValleyAnimalInstances& out, const ValleyLand& land);
// A size of `pixels` in all with the window's shape, each side at least 1.
PixelSize sizeForPixels(PixelSize window, double pixels);
// The view's size: 1/liveMode of the window each way, smaller still when the budget allows fewer pixels.
PixelSize viewSize(PixelSize window, std::uint32_t liveMode, std::uint32_t budgetPixels);

}  // namespace valley
}  // namespace lum
