/*
 * Places the Delft room's doorway from the framing and gives the screen boxes for the doorway's
 * live figure, the picture's painted area and the table thing. It also steps fourteen values from
 * the music. Overall, low-third and high-third levels are each measured against their own decaying
 * peak and eased. Four critically damped springs follow them: two follow the overall level at
 * different speeds, one the high level and one the low.
 */
#include "painting/scenes/DelftRoomScene.h"

#include <algorithm>
#include <cmath>

#include "painting/Framing.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/SceneFunctions.h"

namespace lum {
namespace {

using namespace scenes;

constexpr std::uint32_t kRoom = 0, kDoor = 1, kTableThing = 9, kPicture = 10;
// Below this, springs and eased levels snap to zero, so a silent room comes fully to rest.
constexpr float kRest = 0.002f;

// A quarter of the picture's shorter side, at most 0.0984; the painted area lies inside this
// border.
float pictureBorder(const FramingThing& t) { return std::min(0.25f * std::min(t.width, t.height), 0.0984f); }

// A spring that follows its target critically damped with time constant `settle`, in substeps short enough to
// stay steady, then held to its range.
void followSpring(float& place, float& speed, float target, float settle, float h) {
  // Substeps keep each step within a quarter of settle: settle 0.3 at h = 1/30 gives ceil(0.44) =
  // 1 step, while settle 0.06 would give 3.
  const int steps = std::max(1, static_cast<int>(std::ceil(4.0f * h / settle)));
  const float s = h / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    speed += s * ((target - place) / (settle * settle) - 2.0f * speed / settle);
    place += speed * s;
  }
  place = std::clamp(place, 0.0f, 1.0f);
  speed = std::clamp(speed, -4.0f / settle, 4.0f / settle);
  if (place < kRest && std::abs(speed) < kRest && target < kRest) place = speed = 0.0f;
}

void ease(float& level, float target, float rising, float falling, float h) {
  level += (target - level) * easeShare(h, level < target ? rising : falling);
  level = std::clamp(level, 0.0f, 1.0f);
}

}  // namespace

DelftDoorway delftRoomLayout(const Framing& framing) {
  const FramingThing& room = framing.things[kRoom];
  const FramingThing& door = framing.things[kDoor];
  const ThingPlace p0 = thingPlace(framing, kRoom), p1 = thingPlace(framing, kDoor);
  // Sizes are floored at 1 m, so the clamps below always leave room for the 0.3 m least doorway.
  const float depth = std::max(1.0f, room.depth), height = std::max(1.0f, room.height);
  const float width = std::max(1.0f, room.width);
  DelftDoorway d;
  d.wallX = p0.x - width / 2;
  d.width = door.width < 0.3f ? 0.3f : std::min(door.width, depth - 0.2f);
  d.height = door.height < 0.3f ? 0.3f : std::min(door.height, height - 0.25f);
  const float nearest = p0.z - depth / 2 + 0.1f + d.width / 2;
  // Keeps the doorway 0.1 m inside each end of the wall. A 4 m deep room centred at z = 0 with a 1
  // m doorway allows centres from -1.4 to 1.4.
  d.along = p1.z < nearest ? nearest : std::min(p1.z, p0.z + depth / 2 - 0.1f - d.width / 2);
  // The sill sits at least 0.15 up and leaves 0.1 clear above the doorway's top.
  d.sill = p1.y < 0.15f ? 0.15f : std::min(height - 0.1f - d.height, p1.y);
  d.usable = p0.shown == 1 && p1.shown == 1;
  return d;
}

ScreenBox delftRoomThing9Box(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kTableThing];
  // Scales a box laid out for a thing 0.44 by 0.03 by 0.3 to the thing's own size on each axis.
  const float sx = t.width / 0.44f, sy = t.height / 0.03f, sz = t.depth / 0.3f;
  return thingScreenBox(framing, kTableThing, {-0.2052f * sx, 0.004f * sy, -0.142f * sz},
                        {0.2052f * sx, 0.2132f * sy, 0.142f * sz}, aspect, pad);
}

ScreenBox delftRoomPaintedBox(const Framing& framing, float aspect, float pad) {
  const FramingThing& t = framing.things[kPicture];
  const float b = pictureBorder(t);
  return thingScreenBox(framing, kPicture, {-t.width / 2 + b, b, -t.depth / 2},
                        {t.width / 2 - b, t.height - b, -0.2f * t.depth}, aspect, pad);
}

float delftRoomPaintedAspect(const Framing& framing) {
  const FramingThing& t = framing.things[kPicture];
  const float b = pictureBorder(t);
  // Non-finite or tiny sides count as 0.001, so the ratio stays finite and positive.
  const auto side = [](float v) { return std::isfinite(v) ? std::max(v, 0.001f) : 0.001f; };
  return side(t.width - 2 * b) / side(t.height - 2 * b);
}

ScreenBox delftRoomLiveBox(const Framing& framing, float aspect, float pad) {
  const DelftDoorway d = delftRoomLayout(framing);
  if (!d.usable) return {};
  const float x0 = d.wallX - 0.36f;
  const float x1 = x0 + 0.035f + 0.0318f + 0.9320391f * (d.width / 2 - 0.105f) + 0.05f;
  return worldScreenBox(framing, {x0, d.sill, d.along - d.width / 2},
                        {x1, d.sill + 0.5944445f * d.height, d.along + d.width / 2}, aspect, pad);
}

ScreenBox delftRoomLiveReach(const Framing& framing, float aspect, float pad) {
  // The whole picture while the room is shown; otherwise only the doorway's box.
  if (thingPlace(framing, kRoom).shown == 1) return wholePicture();
  return delftRoomLiveBox(framing, aspect, pad);
}

void delftRoomLive(float* v, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  if (v == nullptr || count < 14) return;
  for (int k = 0; k < 14; ++k) v[k] = keptValue(v[k]);
  if (!(std::isfinite(dt) && dt > 0.0f)) return;
  const float h = std::min(dt, 1.0f / 30.0f), fade = std::exp(-h / 12.0f);
  const std::size_t n = bands.size();
  const float all = bandMean(bands, 0, n), low = bandMean(bands, 0, n / 3), high = bandMean(bands, 2 * n / 3, n);
  v[11] = std::max(fade * v[11], all);
  v[12] = std::max(fade * v[12], low);
  v[13] = std::max(fade * v[13], high);
  const bool heard = all > 0.003f;
  // The overall share is squared before easing, so quieter passages move the springs far less: a
  // share of 0.5 drives them only to 0.25.
  const float whole = heard ? std::min(1.0f, all / std::max(0.003f, v[11])) : 0.0f;
  const float highShare = heard ? std::clamp(high / std::max(0.003f, v[13]), 0.0f, 1.0f) : 0.0f;
  const float lowShare = heard ? std::clamp(low / std::max(0.003f, v[12]), 0.0f, 1.0f) : 0.0f;
  // While sound is heard, levels fall with constants of 2.5 or 4; in silence the falling constant
  // is 1.5.
  ease(v[8], whole * whole, 0.45f, heard ? 2.5f : 1.5f, h);
  ease(v[9], highShare, 1.2f, heard ? 4.0f : 1.5f, h);
  ease(v[10], lowShare, 1.2f, heard ? 4.0f : 1.5f, h);
  // v[0] and v[1] both follow the overall level, at 0.3 s and 0.42 s, so they part on changes.
  // v[2] follows the high share and v[3] the low.
  followSpring(v[0], v[4], v[8], 0.3f, h);
  followSpring(v[1], v[5], v[8], 0.42f, h);
  followSpring(v[2], v[6], v[9], 0.6f, h);
  followSpring(v[3], v[7], v[10], 0.6f, h);
  for (int k = 8; k <= 10; ++k) {
    if (v[k] < kRest) v[k] = 0.0f;
  }
}

}  // namespace lum
