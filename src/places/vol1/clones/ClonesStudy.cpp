/*
 * Keeps a beat clock of its own at tempo beats a minute and forces the dancer's move from it: a
 * new move each 16 beats, a turn round in the second half, then the same move again once the
 * heading has changed.
 */
#include "places/vol1/clones/ClonesStudy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "places/vol1/clones/ClonesEffect.h"
#include "places/vol1/dancer/ShoetapMoves.h"

namespace lum {

double ClonesStudy::tempoFrom(const char* value) {
  if (value == nullptr) return 30;
  char* end = nullptr;
  const double tempo = std::strtod(value, &end);
  // Anything not wholly a finite number above 0, such as "45x" or "-2", gives 30.
  return end != value && *end == '\0' && std::isfinite(tempo) && tempo > 0 ? tempo : 30;
}

int ClonesStudy::moveAt(double clock) {
  const int count = kShoetapChoosable;
  int move = static_cast<int>(static_cast<long long>(std::floor(clock / kBeatsAMove)) % count);
  if (isMoonwalk(move)) move = (move + 1) % count;
  return move;
}

double ClonesStudy::follow(double dt, bool paused, float heading) {
  // At tempo 30 and dt 0.02 the clock gains 30 × 0.02 / 60 = 0.01 beat.
  if (!paused) clock_ += tempo_ * std::clamp(dt, 0.0, 0.1) / 60;
  const int move = moveAt(clock_);
  if (move != move_) {
    move_ = move;
    startHeading_ = heading;
    again_ = false;
    setForcedMove(move);
    if (verbose()) {
      logOut("%s: study move %d of %zu, %s, travelling %+.0f\n", ClonesEffect::kTag, move + 1,
             static_cast<std::size_t>(kShoetapChoosable), moveName(move), static_cast<double>(heading));
    }
  }
  // Reverse is forced each frame until the heading differs from the move's start; on that frame
  // the move is forced again, and again_ stops further changes until the next move.
  if (std::fmod(clock_, kBeatsAMove) >= kBeatsAMove / 2 && !again_) {
    if (heading != startHeading_) {
      again_ = true;
      setForcedMove(move);
      if (verbose()) {
        logOut("%s: study move %s again, travelling %+.0f\n", ClonesEffect::kTag, moveName(move),
               static_cast<double>(heading));
      }
    } else {
      setForcedMove(static_cast<int>(ShoetapMove::reverse));
    }
  }
  return clock_;
}

}  // namespace lum
