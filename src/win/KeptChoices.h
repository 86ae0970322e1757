#pragma once
// The two small files that keep what the user chose, "pictures.txt" and "videos.txt": a comment line, then one
// "use=PATH" line for each path shown and one "away=PATH" line for each path set aside by Stop Showing. The
// reader takes what it can and counts the rest; the writer leaves out what a file may not hold, so that the
// reader takes back every line the writer wrote.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lum::win {

struct ChoiceLists {
  std::vector<std::string> use;   // the paths shown
  std::vector<std::string> away;  // the paths set aside
  friend bool operator==(const ChoiceLists&, const ChoiceLists&) = default;
};

inline constexpr std::size_t kLargestChoiceFile = 4194304;
inline constexpr std::size_t kMostChoiceEntries = 4096;
inline constexpr std::string_view kPicturesHeader =
    "# Sonorelume's pictures, chosen with File > Use My Pictures: written by the program.\n";
inline constexpr std::string_view kVideosHeader =
    "# Sonorelume's videos, chosen with File > Use My Videos: written by the program.\n";

// Whether a kept list may hold the path: an absolute path ("/" and at least one more byte) of at most 8192
// bytes, with no control byte.
bool isKeepablePath(std::string_view path);

// Both lists from a file's whole text; every line that cannot be taken adds one to `passedOver` when given.
ChoiceLists readChoiceList(std::string_view text, std::size_t* passedOver = nullptr);

// The lists without what a kept file may not hold: paths of the wrong form, entries past 4096 a list, and
// entries past the file's size budget (which counts `header`'s length).
ChoiceLists keepableChoices(const ChoiceLists& lists, std::string_view header);

// The whole text of a kept file: the header, then the kept use lines, then the kept away lines.
std::string writeChoiceList(const ChoiceLists& lists, std::string_view header);

}  // namespace lum::win
