#pragma once
// One frame of the balloons' sky: burners lit by new sounds and kicks, height changes flown on their smooth
// profile, the drift on a wind that strengthens with height, balloons that have crossed the view offered back
// upwind when a lane and a height are free, wishes to change height granted only when clear, the close-pass
// balloon, the trucks on the road and the parachute jump. Every choice is a hash of the sky's counters and seed,
// so one seed and one run of sounds replay the same sky.
#include <cstdint>

#include "places/vol4/ValleyBalloons.h"

namespace lum::valley {

// This frame's new sound (low byte) and kick (high byte), each counted once.
int soundEvents(std::uint16_t soundFlags);
// Lights one burner for each of this frame's events, choosing among the climbing balloons whose burner shows.
void fireBurners(ValleyBalloons& sky, std::uint16_t soundFlags);
// The sky `dt` seconds on; a step of no time returns it unchanged.
ValleyBalloons stepBalloons(const ValleyBalloons& before, double dt, std::uint16_t soundFlags);

}  // namespace lum::valley
