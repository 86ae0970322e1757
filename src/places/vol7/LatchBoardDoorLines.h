#pragma once
// The latch board's diagnostic lines about its little doors, for LUM_LATCHBOARD_LOG: when a door opens (to the
// same friend as at its last opening or a new one), when it is opened again while still in view, and when the
// friend in view changes. Each door remembers what it showed last frame.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

struct LatchBoardState;

class LatchBoardDoorLines {
 public:
  // The lines of this frame, each ending in a newline, `seconds` into the place.
  void report(const LatchBoardState& state, double seconds, std::vector<std::string>& lines);

 private:
  struct Memory {
    bool wasInView = false;
    bool wasOpen = false;
    bool pending = false;
    std::int32_t lastFriend = -1;
    std::int32_t openedFriend = -1;
  };
  std::array<Memory, 6> doors_{};
};

}  // namespace lum
