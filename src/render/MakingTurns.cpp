/*
 * Keeps a counted set of turns under one mutex. take waits on the condition variable until fewer
 * than the limit are held; giveBack frees one and wakes one waiter. MakingTurn takes a turn from
 * the process-wide set only on threads beneath the frames.
 */
#include "render/MakingTurns.h"

#include <algorithm>

#include "os/MachineFacts.h"
#include "os/ThreadPriority.h"

namespace lum::render {

// At least one turn, so take cannot wait forever when asked for 0.
MakingTurns::MakingTurns(std::size_t turns) : turns_(std::max<std::size_t>(turns, 1)) {}

void MakingTurns::take() {
  std::unique_lock lock(mutex_);
  ++waiting_;
  freed_.wait(lock, [this] { return held_ < turns_; });
  --waiting_;
  ++held_;
}

void MakingTurns::giveBack() {
  {
    const std::lock_guard lock(mutex_);
    --held_;
  }
  freed_.notify_one();
}

std::size_t MakingTurns::held() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

std::size_t MakingTurns::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

MakingTurns& MakingTurns::forMaking() {
  static MakingTurns turns(os::threadsBesideFrames(os::usableProcessors()));
  return turns;
}

MakingTurn::MakingTurn() : held_(os::thisThreadIsBeneathFrames()) {
  if (held_) MakingTurns::forMaking().take();
}

MakingTurn::~MakingTurn() {
  if (held_) MakingTurns::forMaking().giveBack();
}

}  // namespace lum::render
