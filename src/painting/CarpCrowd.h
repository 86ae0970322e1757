#pragma once
// How many people walk the carp painting's road: a slow measure of how loud and how lively the music is sets how
// many walkers are wanted on show, and one more is sent whenever fewer are, or while a group is still coming.
#include <array>
#include <span>

#include "painting/CarpWalkers.h"

namespace lum {

inline constexpr int kCarpMostOnShow = 20;

// The music's busyness, from a level and its changes both followed over about three seconds.
struct CarpBusy {
  double slow = 0.0;
  double previous = 0.0;
  double change = 0.0;

  // Follows this frame's wave (nothing moves when dt is not above 0); answers busy, 0 to 1.
  double step(std::span<const float> wave, double dt);
  double busy() const;
};

// How many walkers `busy` wants on show.
int carpWalkersWanted(double busy);
// Moves every walker on, counts those on show and sends at most one more.
void stepCarpWalkers(CarpWalkers& crowd, double busy, double dt);

}  // namespace lum
