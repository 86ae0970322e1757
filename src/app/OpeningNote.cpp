#include "app/OpeningNote.h"

#include <cstdio>

#include "app/Folders.h"
#include "os/Files.h"

namespace lum::win {

namespace {

// A slug is a short word; anything longer is not a note this program wrote.
constexpr std::size_t kLongestNote = 256;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

void OpeningNote::note(std::string_view slug) const {
  if (path_.empty()) return;
  keepFile(path_, std::string(slug) + "\n", "place");
}

void OpeningNote::clear() const {
  if (!path_.empty()) std::remove(path_.c_str());
}

std::string OpeningNote::takeLeftOver() const {
  if (path_.empty()) return {};
  const std::optional<std::string> text = os::readUpTo(path_, kLongestNote + 1);
  if (!text) return {};
  clear();
  if (text->size() > kLongestNote) return {};
  return trimmed(*text);
}

}  // namespace lum::win
