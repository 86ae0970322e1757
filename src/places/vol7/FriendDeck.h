#pragma once
// Which of the busy boxes' nine friends a toy shows, and the next one fading in: a shuffle bag over the nine,
// seeded from the launch, so that every friend comes once a cycle and no friend ends one cycle and begins the
// next. On the processor a friend is only its number; the toys' shaders draw them.
#include <cstdint>

#include "win/ShuffleBag.h"

namespace lum {

struct FriendDeck {
  static constexpr std::int32_t kFriends = 9;
  static constexpr double kFadeSeconds = 2.5;

  ShuffleBag bag;
  std::int32_t shown = 0;
  std::int32_t next = 0;  // equal to `shown` while no fade is under way
  double fade = 0;        // 0..1 from `shown` to `next`

  // A deck seeded from the launch and the toy's tag; with fixed seeds it begins at `fixedFirst`.
  static FriendDeck make(std::uint32_t launch, std::uint32_t tag, std::int32_t fixedFirst);
  // Seeds the bag and restarts it at `first`, or at a friend drawn from the seed when `first` is negative.
  void init(std::uint32_t seed, std::int32_t first);
  // Asks for the next friend; dropped while a fade is under way.
  void cue();
  // Advances the fade by a frame of `dt` seconds (finite and positive).
  void fadeStep(double dt);
};

}  // namespace lum
