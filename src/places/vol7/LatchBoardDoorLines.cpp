/*
 * Compares each little door with its memory of last frame and appends text lines. An opening seen
 * while still in view logs a reopen, and an opening from out of view waits pending until the door
 * first shows. A friend change while in view is also logged.
 */
#include "places/vol7/LatchBoardDoorLines.h"

#include <cstdio>

#include "places/vol7/LatchBoardState.h"

namespace lum {
namespace {

template <typename... Values>
std::string line(const char* format, Values... values) {
  // Text past 127 characters is cut short by snprintf.
  char text[128];
  std::snprintf(text, sizeof(text), format, values...);
  return text;
}

}  // namespace

void LatchBoardDoorLines::report(const LatchBoardState& state, double seconds, std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < doors_.size(); ++i) {
    Memory& m = doors_[i];
    const LittleDoor& door = state.doors[i];
    const std::int32_t who = door.friendNumber;
    const bool open = door.mover.target > 0;
    const bool inView = door.mover.position > 0.002;
    const int number = int(i);
    if (open && !m.wasOpen) {
      // An opening from out of view is logged only once the door shows, so the friend reported is
      // the one actually seen.
      m.pending = !m.wasInView;
      if (m.wasInView) lines.push_back(line("latchboard-reopen: t %.3f door %d who %d\n", seconds, number, who));
    }
    if (inView) {
      if (m.wasInView && who != m.lastFriend) {
        lines.push_back(line("latchboard-inview: t %.3f door %d was %d now %d\n", seconds, number, m.lastFriend, who));
      }
      if (m.pending) {
        lines.push_back(line("latchboard-open: t %.3f door %d who %d %s\n", seconds, number, who,
                             who == m.openedFriend ? "same" : "new"));
        m.pending = false;
        // Kept so the next opening can report same or new.
        m.openedFriend = who;
      }
    }
    m.wasInView = inView;
    m.lastFriend = who;
    m.wasOpen = open;
  }
}

}  // namespace lum
