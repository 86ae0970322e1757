#pragma once
// The place being opened, noted in the data folder until its opening ends either way. A driver that crashes
// while it makes a place's pipelines takes the program down with no line in the log; since the place is
// remembered, every later start would crash the same way. A start that finds the note left over shows the
// lobby instead of that place.
#include <string>
#include <string_view>

namespace lum::win {

class OpeningNote {
 public:
  // An empty path notes nothing.
  explicit OpeningNote(std::string path) : path_(std::move(path)) {}

  // Before an opening starts: the note names the place, replacing any earlier one whole.
  void note(std::string_view slug) const;
  // When the opening has ended, whether it opened the place or not.
  void clear() const;
  // At start: the place an earlier run was opening when it ended, or empty; the note is cleared.
  std::string takeLeftOver() const;

 private:
  std::string path_;
};

}  // namespace lum::win
