// The skeins' answers to the music's sections: a new leader at the point of the V, a new shape of the V, and the
// skein that has rested longest on the water sent off again.
#include <algorithm>
#include <cmath>

#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

// The bird keeps the offset it shows now as the offset it leaves.
void freeze(GeeseBird& bird) {
  // Starting the next move from the offset shown now, mid-blend, keeps an interrupted move from
  // making the goose jump.
  const GeeseVector shown = bird.shownOffset();
  bird.slotFrom = shown;
}

}  // namespace

// Changes the leader of at most two flying skeins with three or more geese. They are the first two
// after sortNearestFirst orders them by -z of their current path position. members holds the
// leader at 0, the left arm in 1..split and the right arm after it.
void GeeseWorld::rotateLeaders() {
  std::array<std::pair<float, int>, kSkeins> candidates{};
  std::size_t count = 0;
  for (int i = 0; i < kSkeins; ++i) {
    const GeeseSkein& skein = skeins[static_cast<std::size_t>(i)];
    if (skein.inUse && skein.flying() && skein.birdCount >= 3) {
      candidates[count++] = {-skein.position(skein.distance).z, i};
    }
  }
  sortNearestFirst(std::span(candidates.data(), count));
  for (std::size_t c = 0; c < std::min<std::size_t>(count, 2); ++c) {
    GeeseSkein& skein = skeins[static_cast<std::size_t>(candidates[c].second)];
    const std::int32_t birdsCount = skein.birdCount, k = skein.split;
    std::array<std::int32_t, GeeseSkein::kMembers> left{}, right{};
    std::int32_t leftCount = 0, rightCount = 0;
    for (std::int32_t i = 1; i <= k; ++i) left[static_cast<std::size_t>(leftCount++)] = skein.members[static_cast<std::size_t>(i)];
    for (std::int32_t i = k + 1; i < birdsCount; ++i) right[static_cast<std::size_t>(rightCount++)] = skein.members[static_cast<std::size_t>(i)];
    const std::int32_t oldLeader = skein.members[0];
    std::int32_t leader = 0, split = 0;
    float side = 0;
    // The new leader comes from the longer arm (left on a tie), and the old leader goes to the end
    // of the other arm. For example, seven geese with split 3 become split 2, with four on the
    // right.
    if (leftCount > 0 && leftCount >= rightCount) {
      leader = left[0];
      std::copy(left.begin() + 1, left.begin() + leftCount, left.begin());
      --leftCount;
      right[static_cast<std::size_t>(rightCount++)] = oldLeader;
      split = k - 1;
      side = 1;
    } else {
      leader = right[0];
      std::copy(right.begin() + 1, right.begin() + rightCount, right.begin());
      --rightCount;
      left[static_cast<std::size_t>(leftCount++)] = oldLeader;
      split = k + 1;
      side = -1;
    }
    std::int32_t at = 0;
    skein.members[static_cast<std::size_t>(at++)] = leader;
    for (std::int32_t i = 0; i < leftCount; ++i) skein.members[static_cast<std::size_t>(at++)] = left[static_cast<std::size_t>(i)];
    for (std::int32_t i = 0; i < rightCount; ++i) skein.members[static_cast<std::size_t>(at++)] = right[static_cast<std::size_t>(i)];
    skein.split = split;
    // Every goose restarts a 3.2-second blend toward its new slot. Only the old leader swings: +1
    // when it joins the right arm, -1 when it joins the left.
    for (std::int32_t i = 0; i < birdsCount; ++i) {
      const std::int32_t index = skein.members[static_cast<std::size_t>(i)];
      GeeseBird& bird = birds[static_cast<std::size_t>(index)];
      freeze(bird);
      bird.slotTo = geeseSlot(i, split);
      bird.slotBlend = 0;
      bird.swingSide = index == oldLeader ? side : 0;
    }
  }
}

// m geese follow the leader, and a draw sets the left arm's size: 35% a quarter (at least 1), 25%
// three quarters, 12% everyone on one side, otherwise half.
void GeeseWorld::reshapeSkeins() {
  for (GeeseSkein& skein : skeins) {
    if (!skein.inUse || !skein.flying() || skein.birdCount < 3) continue;
    const std::int32_t m = skein.birdCount - 1;
    const std::int32_t q = std::max(m / 4, 1);
    const float u = draw();
    std::int32_t wanted = m / 2;
    if (u < 0.35f) {
      wanted = q;
    } else if (u < 0.6f) {
      wanted = m - q;
    } else if (u < 0.72f) {
      wanted = draw() < 0.5f ? 0 : m;
    }
    // A draw equal to the present split is mirrored, then replaced by the quarter, so the shape
    // usually changes.
    if (wanted == skein.split) wanted = m - wanted;
    if (wanted == skein.split) wanted = q;
    skein.split = wanted;
    for (std::int32_t i = 0; i < skein.birdCount; ++i) {
      GeeseBird& bird = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(i)])];
      const float before = bird.slotTo.x;
      freeze(bird);
      bird.slotTo = geeseSlot(i, wanted);
      bird.slotBlend = 0;
      // The leader swings away from the side it was on; the others swing the way they move across.
      bird.swingSide = i == 0 ? (before < 0 ? 1.0f : -1.0f) : (before < bird.slotTo.x ? 1.0f : -1.0f);
    }
  }
}

// Returns -1 when earliestOnWater finds no skein; otherwise sends that skein off and returns its
// index.
std::int32_t GeeseWorld::takeOff() {
  const std::int32_t chosen = earliestOnWater();
  if (chosen < 0) return -1;
  GeeseSkein& skein = skeins[static_cast<std::size_t>(chosen)];
  GeeseVector d{-std::cos(heading), 0, -std::sin(heading)};
  const float l = std::hypot(d.x, d.z);
  d = l > 1e-6f ? GeeseVector{d.x / l, 0, d.z / l} : GeeseVector{0, 0, -1};
  const auto count = static_cast<std::size_t>(skein.birdCount);
  std::array<std::int32_t, GeeseSkein::kMembers> sorted{};
  std::copy(skein.members.begin(), skein.members.begin() + static_cast<std::ptrdiff_t>(count), sorted.begin());
  const auto along = [&](std::int32_t index) {
    const GeeseVector& p = birds[static_cast<std::size_t>(index)].position;
    return p.x * d.x + p.z * d.z;
  };
  // Geese furthest along the take-off direction come first, and the stable sort keeps member order
  // on ties. The front goose leads, and the rest join the left or right arm by which side of its
  // line they are on.
  std::stable_sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count),
                   [&](std::int32_t a, std::int32_t b) { return along(a) > along(b); });
  const GeeseVector& lead = birds[static_cast<std::size_t>(sorted[0])].position;
  std::array<std::int32_t, GeeseSkein::kMembers> left{}, right{};
  std::size_t leftCount = 0, rightCount = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const GeeseVector& p = birds[static_cast<std::size_t>(sorted[i])].position;
    const float across = (p.x - lead.x) * -d.z + (p.z - lead.z) * d.x;
    if (across < 0) {
      left[leftCount++] = sorted[i];
    } else {
      right[rightCount++] = sorted[i];
    }
  }
  std::size_t at = 0;
  skein.members[at++] = sorted[0];
  for (std::size_t i = 0; i < leftCount; ++i) skein.members[at++] = left[i];
  for (std::size_t i = 0; i < rightCount; ++i) skein.members[at++] = right[i];
  skein.split = static_cast<std::int32_t>(leftCount);
  // The order fills exactly its own entries: the count of runners started is a field of its own, cleared here.
  skein.takeoffOrder = {};
  std::copy(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count), skein.takeoffOrder.begin());
  skein.runnersStarted = 0;
  skein.takeoffDir = d;
  skein.state = 6;
  skein.path.clear();
  skein.distance = 0;
  skein.speed = 0;
  skein.cruise = 12;
  skein.touchdown = 0;
  skein.stateBeats = lastBeats;
  for (std::int32_t i = 0; i < skein.birdCount; ++i) {
    GeeseBird& bird = birds[static_cast<std::size_t>(skein.members[static_cast<std::size_t>(i)])];
    // From and to are equal with the blend complete, so no slot move runs. Each run draws a turn
    // rate of 1.35..1.8, an acceleration of 3.8..4.2 and a lift-off speed of 6.175..6.825.
    bird.slotFrom = bird.slotTo = geeseSlot(i, skein.split);
    bird.slotBlend = 1;
    bird.swingSide = 0;
    bird.takeoffStage = 1;
    bird.run.turnRate = 1.8f * (0.75f + 0.25f * draw());
    bird.run.acceleration = 4 * (0.95f + 0.1f * draw());
    bird.run.liftoffSpeed = 6.5f * (0.95f + 0.1f * draw());
    bird.run.runDistance = 0;
    bird.run.runSpeed = 0;
    bird.run.liftoffDistance = 0;
    bird.run.splashDistance = 0;
    bird.takeoffSide = draw() < 0.5f;
  }
  return chosen;
}

}  // namespace lum
