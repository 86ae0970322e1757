/*
 * Sums frames, touching pairs and the longest step. Once the steps passed in add up to 60 seconds,
 * it formats one line from these sums and from the sky's running counters.
 */
#include "places/vol4/ValleyBalloonWatch.h"

#include <algorithm>
#include <cstdio>

#include "places/vol4/ValleySkyChecks.h"

namespace lum {
namespace {

int balloonsUp(const ValleyBalloons& sky) {
  return int(std::count_if(sky.balloons.begin(), sky.balloons.end(), [](const ValleyBalloon& b) { return b.up != 0; }));
}

}  // namespace

bool ValleyBalloonWatch::note(const ValleyBalloons& sky, double dt, std::string& line) {
  ++frames;
  pairs += std::uint64_t(valley::touchingPairs(sky));
  longest = std::max(longest, dt);
  clock += dt;
  // Written as a negation, so a NaN clock never reports instead of reporting every frame.
  if (!(clock >= 60)) return false;
  char text[320];
  std::snprintf(text, sizeof text,
                "balloon watch: %llu frames looked at, %llu pairs touching in all; %d up, %llu come round, %llu "
                "changes of %llu asks, %llu leaps; %llu close passes, %llu sounds heard; the longest frame %.3f s\n",
                static_cast<unsigned long long>(frames), static_cast<unsigned long long>(pairs), balloonsUp(sky),
                static_cast<unsigned long long>(sky.comeRound), static_cast<unsigned long long>(sky.changes),
                static_cast<unsigned long long>(sky.asks), static_cast<unsigned long long>(sky.jumps),
                static_cast<unsigned long long>(sky.closePasses), static_cast<unsigned long long>(sky.soundsHeard),
                longest);
  line = text;
  // Only the minute's clock and longest frame start again. frames and pairs keep counting from the
  // first call.
  clock = 0;
  longest = 0;
  return true;
}

}  // namespace lum
