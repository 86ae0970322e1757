/*
 * Reads and writes the two kept lists as text lines. readChoiceList splits the text into lines,
 * drops blanks and comments, and hands each line to takeLine, which files it under its key when
 * the path passes isKeepablePath and the list has room. writeChoiceList first runs
 * keepableChoices, which applies the same path rule, the per-list entry limit and one byte budget
 * shared by the header and both lists, so every line it writes is one the reader will take back.
 */
#include "win/KeptChoices.h"

namespace lum::win {
namespace {

constexpr std::size_t kLongestPath = 8192;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Tab, CR and LF fall below 0x20 too, so a kept path can never carry a line break that would split
// its line in two when read back.
bool hasControlByte(std::string_view path) {
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// Takes one "key=value" line into its list; false when the line is passed over.
bool takeLine(std::string_view line, ChoiceLists& lists) {
  const std::size_t equals = line.find('=');
  // A line without "=" gets an empty key, which matches neither list, so it is passed over;
  // "use=/a" gives the key "use" and the value "/a".
  const std::string_view key = equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
  std::vector<std::string>* list = key == "use" ? &lists.use : key == "away" ? &lists.away : nullptr;
  if (list == nullptr) return false;
  const std::string_view value = line.substr(equals + 1);
  if (!isKeepablePath(value) || list->size() >= kMostChoiceEntries) return false;
  list->emplace_back(value);
  return true;
}

// Keeps the entries of one list that fit, `lineExtra` being the bytes of its key, "=" and the line end.
void keepList(const std::vector<std::string>& from, std::size_t lineExtra, std::size_t& size,
              std::vector<std::string>& kept) {
  for (const std::string& entry : from) {
    if (kept.size() >= kMostChoiceEntries) return;
    // The budget ends the list at the first entry that does not fit, so shorter entries after it
    // are not kept either; an unkeepable path below is skipped without spending any of it.
    if (size + entry.size() + lineExtra > kLargestChoiceFile) return;
    if (!isKeepablePath(entry)) continue;
    kept.push_back(entry);
    size += entry.size() + lineExtra;
  }
}

}  // namespace

bool isKeepablePath(std::string_view path) {
  return path.size() >= 2 && path.size() <= kLongestPath && path.front() == '/' && !hasControlByte(path);
}

ChoiceLists readChoiceList(std::string_view text, std::size_t* passedOver) {
  ChoiceLists lists;
  std::size_t passed = 0;
  // An oversized file is read as empty and counts as a single passed-over line, however many lines
  // it holds.
  if (text.size() > kLargestChoiceFile) {
    passed = 1;
    text = {};
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // CRLF line ends are taken as well as LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!takeLine(line, lists)) ++passed;
  }
  if (passedOver != nullptr) *passedOver = passed;
  return lists;
}

ChoiceLists keepableChoices(const ChoiceLists& lists, std::string_view header) {
  ChoiceLists kept;
  std::size_t size = header.size();
  // The budget left after the use lines is all the away lines get, since both calls share `size`.
  keepList(lists.use, 5, size, kept.use);  // "use=" and the line end
  keepList(lists.away, 6, size, kept.away);  // "away=" and the line end
  return kept;
}

std::string writeChoiceList(const ChoiceLists& lists, std::string_view header) {
  const ChoiceLists kept = keepableChoices(lists, header);
  std::string text(header);
  for (const std::string& path : kept.use) text.append("use=").append(path).push_back('\n');
  for (const std::string& path : kept.away) text.append("away=").append(path).push_back('\n');
  return text;
}

}  // namespace lum::win
