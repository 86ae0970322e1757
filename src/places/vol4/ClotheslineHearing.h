#pragma once
// The Clothesline's hearing: how one frame of music moves the model of ClotheslineModel.h, and what it hands
// the washing (the wind, the gust thrown on the last kick, a poke on an onset).
#include <array>
#include <cstdint>
#include <span>

#include "cloth/ClothRecords.h"
#include "places/vol4/ClotheslineModel.h"

namespace lum {

struct Hearing;

// What a frame's hearing asks of the cloth.
struct ClotheslineBreeze {
  std::array<float, 3> wind{};
  std::array<float, 3> gustPosition{};
  float gustStrength = 0.0f;
  std::array<float, 3> gustVelocity{};
  bool poked = false;
  ClothPush poke;
};

// The level of the newest samples: three times their root mean square, clamped to 0..1; 0 without samples or
// when they are not numbers.
float clotheslineLevel(std::span<const float> wave);
// Follows `value` up to `target` at once and down with the release `release` seconds.
void followWithRelease(double& value, double target, double dt, double release);
// A damped spring of `value` (speed `speed`) towards `target`, in substeps of at most 5 ms over at most 0.5 s.
void springTowards(double& value, double& speed, double target, double stiffness, double damping, double dt);
// A uniform draw in [0, 1) from the 64-bit state `z`, before the golden step the generator adds.
double clotheslineDraw(std::uint64_t z);
// The vertical field of view in radians: 42 degrees from 16:9 wider, else the 16:9 picture's horizontal view.
float clotheslineFieldOfView(float aspect);

// The frame's view and clouds, which move even while paused (the first steps of a frame).
void hearClotheslineSky(ClotheslineModel& model, const Hearing& hearing);
// The rest of the frame's model. False, with the breeze untouched, for a paused frame (the cloth then steps by
// 0). `forcedFlier` is the kind of flier sent over and over, 0 for none.
bool hearClotheslineWeather(ClotheslineModel& model, const Hearing& hearing, std::uint32_t forcedFlier,
                            ClotheslineBreeze& breeze);

}  // namespace lum
