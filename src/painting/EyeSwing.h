#pragma once
// How a swinging painting's eye turns with the music: the stereo balance, smoothed and scaled by how far it
// usually strays, turns the eye up to 5 degrees about the look point, and the frame is seen between the two
// swing stops around that turn.
#include <cstdint>
#include <span>

#include "painting/PaintingParameters.h"

namespace lum {

struct EyeSwing {
  double balance = 0;          // -1..1, positive where the second channel is louder
  double balanceSpread = 0.004;  // "balance's stray": how far the balance usually strays, never aimed below 0.004
  double swingTarget = 0;      // -5..5 degrees
  double swing = 0;            // -5..5 degrees: "eye turned, degrees"

  // One frame of the two channels' newest samples; nothing moves for silence, a step of no time, or samples that
  // are not finite.
  void step(std::span<const float> first, std::span<const float> second, double dt);
};

// The two swing stops a turn falls between and how far it is from the lower to the upper: -5..0 degrees lies
// between stops 0 and 1, 0..5 between 1 and 2; a turn beyond 5 degrees either way counts as 5.
struct SwingBetween {
  int lower = 1;
  float blend = 0;
};
SwingBetween swingBetween(double degrees);
// The one stop nearest a turn, which the frame shows: 0 below -2.5 degrees, 2 from 2.5, else 1 (1 when the turn
// is not finite).
int swingStopShown(double degrees);
// The degrees a swing stop's eye is turned by: -5, 0 or 5.
float swingStopDegrees(int stop);
// The block's eye turned about its look point by `degrees` about the vertical, its height kept.
void turnEye(PaintingParameters& block, double degrees);
// The block the frame is seen with for a turn: the middle stop's block with its eye between the two stops'
// turned eyes.
PaintingParameters swungBlock(const PaintingParameters& middle, double degrees);

}  // namespace lum
