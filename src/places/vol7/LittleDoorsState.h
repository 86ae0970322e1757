#pragma once
// The little doors: six doors on a board, each opened by its own band of the music and shut again when the music
// is loud elsewhere or its band swells anew; changes of section open or shut them all one after another. Behind
// one door stands the user's picture, which moves on to another still door each time its door has swung and
// come to rest; behind the others stand friends, redrawn after each section change, and the most recently
// opened of them dances on the beat. Door timings are in beats of the board's own door clock.
#include <array>
#include <cstdint>

#include "places/vol7/LittleDoorsEar.h"

namespace lum {

struct LittleDoorPanel {
  double opening = 0;  // the panel's swing, 0 shut to 1.85 radians
  double speed = 0;
  bool open = false;  // the door is meant to stand open
  double changedAt = -1e9;
  double scheduledAt = -1;  // a section's change falls due at this door clock; negative: none
  bool scheduledOpen = false;
  std::int32_t friendNumber = 0;  // 0..4
  std::int32_t variant = 0;       // 0..5
  std::int32_t friendDrawnAt = 0;
  std::int32_t pictureTurn = 0;  // the turn at which it last became the picture door; 0 never
};

struct LittleDoorsState {
  static constexpr std::size_t kDoors = 6;

  LittleDoorsEar ear;
  std::array<LittleDoorPanel, kDoors> doors{};
  double lastDoorChange = -1e9;
  std::uint32_t seedNumber = 0;
  std::int32_t sections = 0;
  double lastSection = -1e9;
  std::int32_t pictureDoor = 0;
  bool moveWanted = false;
  std::int32_t closings = 0;
  bool restCounted = true;
  std::int32_t turns = 1;
  std::int32_t dancer = -1;
  double pulse = 0;
  double pulseShown = 0;
  double swaySign = 1;
  double sway = 0;

  // A board seeded with `s`: each door's friend and variant, and the first picture door.
  static LittleDoorsState seed(std::uint32_t s);
  void step(const LittleDoorsSound& sound, std::int32_t section);

  // Not meant to open, at rest and almost shut.
  bool still(std::size_t k) const;

 private:
  void sectionEvent(std::int32_t section);
  void redrawFriends();
  void movePicture();
  std::int32_t passDoors(const LittleDoorsHeard& heard, bool anyOpenBefore);
  void swingDoors(const LittleDoorsHeard& heard, std::int32_t liveliest);
  void countClosings();
  void chooseDancer();
  void pulseAndSway(const LittleDoorsHeard& heard);
};

}  // namespace lum
