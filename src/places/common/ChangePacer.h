#pragma once
// Decides, once a frame, whether a place should make one of its larger changes now. Two signals become sparse
// events: the sound coming back after at least a second of quiet, and the section number changing. Events are at
// least 4 s apart; a candidate that comes too soon is dropped, not kept for later. It also keeps how long the
// sound has been quiet. A value member of its place, never reset.
#include <cstdint>

namespace lum {

class ChangePacer {
 public:
  // `now` is the frame's time in seconds since the place started; `level` the largest magnitude among the frame's
  // newest sound samples; `section` the section number (0 without a section source). True when an event fires.
  bool update(double now, float level, std::uint64_t section);

  // Seconds the level has been at or below the threshold as of the last call; 1e9 while nothing was ever heard.
  double quietFor() const { return quietFor_; }
  // Events let through so far.
  std::uint32_t changes() const { return changes_; }
  bool hearing() const { return hearing_; }

 private:
  bool heardNow(double now);
  bool spacedEvent(double now);

  double lastHeard_ = -1;
  double lastChange_ = -1e9;
  double quietFor_ = 1e9;
  std::uint64_t section_ = 0;
  bool hearing_ = false;
  std::uint32_t changes_ = 0;
};

}  // namespace lum
