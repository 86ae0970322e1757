#pragma once
// Commands the person gives the open place itself, such as copying what it made. The input of a pass queues
// them; the main loop then asks them of the place on the main thread, where the place runs, and a text the place
// answers with goes onto the clipboard.
#include <cstdint>
#include <vector>

namespace lum {
class EffectModule;
}

namespace lum::os {
class Clipboard;
}

namespace lum::win {

// The place's command that answers what it made as a text to paste elsewhere (its second text).
inline constexpr std::uint8_t copyAsTextCommand = 17;

class PlaceCommands {
 public:
  void ask(std::uint8_t code) { asked_.push_back(code); }
  std::size_t waiting() const { return asked_.size(); }

  // Asks `place` every queued command in order and empties the queue; without a place (none open, or one
  // opening) the commands are dropped. An answer that the place handled with a text puts the text on
  // `clipboard` and writes the answer's message to the log; any other answer leaves both alone.
  void answer(EffectModule* place, os::Clipboard* clipboard);

 private:
  std::vector<std::uint8_t> asked_;
};

}  // namespace lum::win
