/*
 * Keeps the chest's pose and animates its lid. The constructor fixes the chest's transform and
 * seeds the lid's random state; stepLid starts an opening, lets a timer send the goal back to
 * shut, moves the angle as a damped spring toward the goal, bounces it off the shut position and
 * rebuilds the lid from the chest.
 */
#include "places/vol1/aquarium/AquariumChest.h"

#include <algorithm>
#include <cmath>

#include "places/vol1/aquarium/TankSand.h"

namespace lum {

AquariumChest::AquariumChest(std::uint32_t seed) {
  // Turned 0.3 radians about the vertical and sunk a little into the sand at its spot.
  const float c = 0.9553365f, s = 0.29552022f;
  chest = {c, 0, s, -0.14f, 0, 1, 0, tankSandBase(-0.14f, -0.52f, seed) - 0.004f, -s, 0, c, -0.52f};
  placeLid();
  lidBefore = lid;
  const std::uint32_t sum = seed * 0x9E3779B9u + 0xDAA66D2Bu;
  // A sum equal to the mixing constant would leave a zero state, so that case becomes 1.
  random = sum == 0x2545F491u ? 1u : sum ^ 0x2545F491u;
  peekCountdown = 25.0f + 15.0f * tankDraw(random);
}

void AquariumChest::stepLid(float dt, const TankMusic& music, bool playing) {
  dt = heldStep(dt);
  lidBefore = lid;
  if (std::isfinite(music.beats)) clock = music.beats;
  bool opened = false;
  // Openings by onset fall at least 2 beats apart.
  if (playing && music.onset && music.onsetStrength >= 2 && clock - lastOpening >= 2) {
    lastOpening = clock;
    angularSpeed = std::max(5.5f, angularSpeed);
    hold = 0.35f + 0.55f * tankDraw(random);
    goal = 1.15f;
    openTimer = 0;
    snappy = true;
    opened = true;
  }
  if (!playing && openTimer < 0 && angle <= 0.02f) {
    peekCountdown -= dt;
    if (peekCountdown <= 0) {
      hold = 2.0f + 2.0f * tankDraw(random);
      goal = 0.55f;
      openTimer = 0;
      snappy = false;
      opened = true;
    }
  }
  if (opened) peekCountdown = 25.0f + 15.0f * tankDraw(random);
  if (openTimer >= 0) {
    openTimer += dt;
    if (openTimer >= hold) {
      goal = 0;
      openTimer = -1;
    }
  }
  const float k = snappy ? 169.0f : 5.76f, damping = snappy ? 7.8f : 4.8f;
  angularSpeed += dt * (k * (goal - angle) - damping * angularSpeed);
  float next = angle + angularSpeed * dt;
  if (next <= 0) {
    next = 0;
    // Reaching shut reflects the speed at 18%; the lid stops once it is slow and its goal is shut.
    if (angularSpeed < 0) angularSpeed *= -0.18f;
    if (std::fabs(angularSpeed) < 0.2f && goal <= 0) {
      angularSpeed = 0;
      snappy = false;
    }
  }
  angle = std::min(next, 1.5525f);
  placeLid();
}

// The lid is the chest turned by `angle` about the chest's own x axis, with its origin moved to
// the chest's local point (0, 0.04, −0.03).
void AquariumChest::placeLid() {
  const float c = std::cos(angle), s = std::sin(angle);
  const TankTransform& m = chest;
  for (int row = 0; row < 3; ++row) {
    const float x = m[4 * row], y = m[4 * row + 1], z = m[4 * row + 2], o = m[4 * row + 3];
    lid[4 * row] = x;
    lid[4 * row + 1] = y * c - z * s;
    lid[4 * row + 2] = z * c + y * s;
    lid[4 * row + 3] = o + 0.04f * y - 0.03f * z;
  }
}

}  // namespace lum
