#pragma once
// Ze Zero's ships: two ships sail in one after the other along a lane, through a quarter turn and straight
// toward the eye, rocking on waves whose heights follow the low, middle and high bands; the second trails smoke.
// Each starts hidden behind a thing of the framing and comes back there once it has left the picture.
#include <array>
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"

namespace lum {

struct Framing;

enum class LaBocaShip { A, B };

ScreenBox laBocaShipsBox(const Framing& framing, float aspect, float pad);
ScreenBox laBocaShipsReach(const Framing& framing, float aspect, float pad);
// Thirty-nine values: the ships' progress and rocking, the band followers, the music clock, the overall
// follower, ship B's wait, and the ships' and smoke's screen boxes.
void laBocaShipsLive(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                     const Framing& framing);
// Values 23 to 38: the screen boxes of the two ships, the smoke and its reflection, (2, 2, -1, -1) where absent.
void laBocaShipsScreenBoxes(float* values, const Framing& framing, float aspect);
float laBocaShipStart(const Framing& framing, LaBocaShip ship);
bool laBocaShipGone(const Framing& framing, LaBocaShip ship, float progress, float aspect);
// Heave, roll and pitch toward which the waves under the ship push it.
std::array<float, 3> laBocaShipMotionTargets(const Framing& framing, LaBocaShip ship, float progress, float low,
                                             float mid, float high, float clock);
float laBocaWaves(float x, float z, float low, float mid, float high, float clock);
bool laBocaSmokeVisible(const Framing& framing, float progress, float aspect);
ScreenBox laBocaSmokeBox(const Framing& framing, float progress, float strength, float aspect, bool mirrored);
// The box of eight world points: the whole picture when one is not before the eye, else their extent.
ScreenBox pointsScreenBox(const Framing& framing, const std::array<std::array<float, 3>, 8>& points, float aspect);

}  // namespace lum
