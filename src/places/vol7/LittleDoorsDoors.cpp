#include <algorithm>
#include <cmath>

#include "places/vol7/LittleDoorsState.h"

namespace lum {

void LittleDoorsState::step(const LittleDoorsSound& sound, std::int32_t section) {
  const bool anyOpenBefore = std::any_of(doors.begin(), doors.end(), [](const LittleDoorPanel& d) { return d.open; });
  LittleDoorsHeard heard;
  if (!ear.listen(sound, heard)) return;
  sectionEvent(section);
  redrawFriends();
  movePicture();
  swingDoors(heard, passDoors(heard, anyOpenBefore));
  countClosings();
  chooseDancer();
  pulseAndSway(heard);
}

// Which doors stand open: a section's scheduled change once the door has held long enough, else the music, which
// changes at most one door a beat. While every door stood shut, the door with the loudest band is knocked on the
// beat: answers that door, or -1.
std::int32_t LittleDoorsState::passDoors(const LittleDoorsHeard& heard, bool anyOpenBefore) {
  std::int32_t liveliest = -1;
  double loudest = 0.004;
  const double now = ear.doorBeats;
  for (std::size_t k = 0; k < kDoors; ++k) {
    LittleDoorPanel& d = doors[k];
    const bool picture = std::int32_t(k) == pictureDoor;
    const bool blocked = picture && !d.open && moveWanted;
    const double hold = picture && d.open ? 6 : 2;
    const double since = now - d.changedAt;
    if (d.scheduledAt >= 0) {
      if (now >= d.scheduledAt && since >= hold && !(blocked && d.scheduledOpen)) {
        if (d.open != d.scheduledOpen) d.changedAt = now;
        d.open = d.scheduledOpen;
        d.scheduledAt = -1;
      }
    } else if (since >= hold && now - lastDoorChange >= 1) {
      const LittleDoorsListener& band = ear.listeners[k];
      const bool swell = heard.swellBegan[k];
      const bool change = d.open ? (heard.overallNow > 0.35 && band.level < 0.2) || (since >= (picture ? 16 : 6) && swell)
                                 : swell && !blocked;
      if (change) {
        d.open = !d.open;
        d.changedAt = now;
        lastDoorChange = now;
      }
    }
    if (!anyOpenBefore && !d.open && !blocked && ear.listeners[k].mean > loudest) {
      loudest = ear.listeners[k].mean;
      liveliest = std::int32_t(k);
    }
  }
  return liveliest;
}

// Each door's spring towards its opening, the picture door's at half the frequency; a door bounces off its frame
// at a fifth of its speed.
void LittleDoorsState::swingDoors(const LittleDoorsHeard& heard, std::int32_t liveliest) {
  const int substeps = std::max(1, int(std::ceil(240 * heard.dt - 1e-9)));
  const double h = heard.dt / substeps;
  for (std::size_t k = 0; k < kDoors; ++k) {
    LittleDoorPanel& d = doors[k];
    if (std::int32_t(k) == liveliest && heard.fired && d.opening < 0.1) d.speed += 1.4;
    const double target = d.open ? 1.1 + 0.35 * ear.listeners[k].level + 0.2 * ear.overallLevel : 0.0;
    const bool picture = std::int32_t(k) == pictureDoor;
    const double stiffness = picture ? 7.994379564882379 : 31.977518259529518;
    const double damping = picture ? -3.1101767270538954 : -6.220353454107791;
    for (int n = 0; n < substeps; ++n) {
      d.speed += h * (stiffness * (target - d.opening) + damping * d.speed);
      d.opening += h * d.speed;
      if (d.opening < 0) {
        d.opening = 0;
        if (d.speed < 0) d.speed = -0.2 * d.speed;
      } else if (d.opening > 1.85) {
        d.opening = 1.85;
        d.speed = std::min(d.speed, 0.0);
      }
    }
  }
}

}  // namespace lum
