/*
 * Keeps the friend deck for one toy. init seeds the shuffle bag and picks the opening friend, and
 * cue advances the bag only while no fade runs. fadeStep carries fade from 0 to 1 over
 * kFadeSeconds and then makes the next friend the shown one.
 */
#include "places/vol7/FriendDeck.h"

#include <algorithm>

#include "os/LaunchSeed.h"

namespace lum {
namespace {

// The first friend drawn from the seed, leaving the bag's own generator untouched.
std::int32_t firstFromSeed(std::uint32_t seed) {
  std::uint32_t x = seed ^ 0x4D42u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  const float unit = static_cast<float>(x & 0xFFFFFFu) * 0x1.0p-24f;
  const auto drawn = static_cast<std::uint32_t>(unit * static_cast<float>(FriendDeck::kFriends));
  return static_cast<std::int32_t>(std::min<std::uint32_t>(drawn, FriendDeck::kFriends - 1));
}

}  // namespace

FriendDeck FriendDeck::make(std::uint32_t launch, std::uint32_t tag, std::int32_t fixedFirst) {
  FriendDeck deck;
  // Without fixed seeds, -1 makes init draw the opening friend from the seed.
  deck.init(seedFor(launch, tag), seedsFixed() ? fixedFirst : -1);
  return deck;
}

void FriendDeck::init(std::uint32_t seed, std::int32_t first) {
  bag = ShuffleBag{};
  bag.state = seed;
  const std::uint32_t opening =
      first < 0 ? static_cast<std::uint32_t>(firstFromSeed(seed))
                : std::min<std::uint32_t>(static_cast<std::uint32_t>(first), kFriends - 1);
  bag.excluded.assign(kFriends, false);
  bag.restart(opening);
  shown = next = static_cast<std::int32_t>(opening);
  fade = 0;
}

void FriendDeck::cue() {
  if (next != shown) return;
  bag.advance();
  next = static_cast<std::int32_t>(bag.current());
  fade = 0;
}

void FriendDeck::fadeStep(double dt) {
  if (next == shown) return;
  // At 60 frames a second each step adds about 0.0067, so a fade takes 150 frames.
  fade += dt / kFadeSeconds;
  if (fade >= 1) {
    shown = next;
    fade = 0;
  }
}

}  // namespace lum
