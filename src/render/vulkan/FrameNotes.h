#pragma once
// A frame's barrier and levels notes, in order. Emptied, it keeps the strings it held as spares, so that the
// same notes written again next frame take no new memory.
#include <string>
#include <utility>
#include <vector>

namespace lum::vulkan::detail {

class FrameNotes {
 public:
  // A new empty note at the end of the list, to be written into.
  std::string& add() {
    if (spare_.empty()) return notes_.emplace_back();
    std::string& note = notes_.emplace_back(std::move(spare_.back()));
    spare_.pop_back();
    note.clear();
    return note;
  }

  const std::vector<std::string>& all() const { return notes_; }

  void clear() {
    for (std::string& note : notes_) spare_.push_back(std::move(note));
    notes_.clear();
  }

 private:
  std::vector<std::string> notes_;
  std::vector<std::string> spare_;
};

}  // namespace lum::vulkan::detail
