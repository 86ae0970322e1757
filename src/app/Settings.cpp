/*
 * Reads and writes the settings file as key=value lines. readSettings drops a byte-order mark,
 * trims each line, skips blank and '#' lines, and hands the rest to readLine, which finds the key
 * in knownKeys and lets that key's reader check and store the value. Lines of unknown keys are
 * kept in Settings::kept, and settingsText writes them back after the known ones. readSettingsFile
 * adds the size limit and moves an unreadable file aside. SettingsKeeper holds the run's settings
 * and queues a write on a WriteBehind only when the text differs from the text last queued.
 */
#include "app/Settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/Folders.h"
#include "app/WriteBehind.h"
#include "os/Files.h"
#include "os/Log.h"

namespace lum::win {
namespace {

// Written as the first line; because it starts with '#', reading it back skips it.
constexpr char header[] = "# Sonorelume's settings, written by the program: changed by hand at your own risk.\n";
// The UTF-8 byte-order mark, dropped from the start of a file when present.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t longestName = 64;  // slugs and monitor names
constexpr std::size_t mostFavorites = 256;
constexpr std::size_t mostKept = 64;
constexpr std::size_t longestKeptKey = 64;
constexpr std::size_t longestKeptValue = 1024;
constexpr std::int32_t fewestMinutes = 1;
constexpr std::int32_t mostMinutes = 1440;
// Edges may lie up to a million either side of zero; a window may be at most 100000 wide or tall.
constexpr std::int64_t farthestEdge = 1000000;
constexpr std::int64_t widestWindow = 100000;
constexpr std::uint32_t lowestDpi = 48;
constexpr std::uint32_t highestDpi = 960;
constexpr std::string_view whiteSpace = " \t\r\n\v\f";

std::string_view dropLeading(std::string_view text, std::string_view characters) {
  const auto first = text.find_first_not_of(characters);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view dropTrailing(std::string_view text, std::string_view characters) {
  const auto last = text.find_last_not_of(characters);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A slug is 1 to 64 characters of a to z and 0 to 9, so upper case, '-' and '_' are refused.
bool isSlug(std::string_view text) {
  return !text.empty() && text.size() <= longestName && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
         });
}

// Printable ASCII only, blanks included, so a tab or any byte above 0x7E is refused.
bool isMonitorName(std::string_view text) {
  return !text.empty() && text.size() <= longestName &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Whole text only: an optional "-" and decimal digits ("+", blanks and anything after the digits refused).
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  // from_chars accepts a leading '-' only for signed types, so "-5" fails as a dpi; a value out of
  // the type's range gives an error, and so nullopt.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> integerWithin(std::string_view text, std::int64_t low, std::int64_t high) {
  const auto value = wholeNumber<std::int32_t>(text);
  // Text beyond 32 bits fails at parsing, before the bounds are checked; minutes "1441" parses and
  // then fails the bound.
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

bool readFlag(std::string_view value, bool& field) {
  // Only the exact texts 0 and 1 are taken, so "true" or "01" is passed over and the field keeps
  // its value.
  if (value != "0" && value != "1") return false;
  field = value == "1";
  return true;
}

bool readPlace(std::string_view value, Settings& settings) {
  if (!isSlug(value)) return false;
  settings.place = value;
  return true;
}

bool readMonitor(std::string_view value, Settings& settings) {
  if (!isMonitorName(value)) return false;
  settings.monitor = value;
  return true;
}

bool readWithin(std::string_view value, Settings& settings) {
  // Names are matched exactly, so "Volume" is refused.
  if (value == "volume") settings.within = Within::volume;
  else if (value == "favorites") settings.within = Within::favorites;
  else if (value == "all") settings.within = Within::all;
  else return false;
  return true;
}

bool readMinutes(std::string_view value, Settings& settings) {
  const auto minutes = integerWithin(value, fewestMinutes, mostMinutes);
  if (!minutes) return false;
  settings.minutes = *minutes;
  return true;
}

// "left,top,right,bottom@dpi": all five are stored together or none is.
bool readWindow(std::string_view value, Settings& settings) {
  // The first '@' splits the edges from the dpi.
  const auto at = value.find('@');
  if (at == std::string_view::npos) return false;
  const auto dpi = wholeNumber<std::uint32_t>(value.substr(at + 1));
  if (!dpi || *dpi < lowestDpi || *dpi > highestDpi) return false;
  std::int32_t edges[4];
  std::string_view rest = value.substr(0, at);
  for (int i = 0; i < 4; ++i) {
    const auto comma = rest.find(',');
    const bool last = i == 3;
    // Each of the first three edges must end at a comma and the fourth must not, so "0,0,800@96"
    // and "0,0,800,600,1@96" both fail.
    if ((comma == std::string_view::npos) != last) return false;
    const auto edge = integerWithin(rest.substr(0, comma), -farthestEdge, farthestEdge);
    if (!edge) return false;
    edges[i] = *edge;
    rest = last ? std::string_view() : rest.substr(comma + 1);
  }
  const auto [left, top, right, bottom] = edges;
  // Example: "0,0,800,600@96" gives 800 by 600 and stores all five values.
  const std::int64_t width = std::int64_t(right) - left;
  const std::int64_t height = std::int64_t(bottom) - top;
  if (width <= 0 || height <= 0 || width > widestWindow || height > widestWindow) return false;
  settings.left = left;
  settings.top = top;
  settings.right = right;
  settings.bottom = bottom;
  settings.dpi = *dpi;
  return true;
}

// Comma-separated slugs, repeats skipped; an empty piece, a bad slug or too many leave the list as it was.
bool readFavorites(std::string_view value, Settings& settings) {
  std::vector<std::string> favorites;
  // An empty value is taken and clears the list.
  if (!value.empty()) {
    for (;;) {
      const auto comma = value.find(',');
      // Blanks around each piece are dropped, so "a , b" gives a and b.
      const std::string_view piece = dropTrailing(dropLeading(value.substr(0, comma), " \t"), "\t\r ");
      if (!isSlug(piece)) return false;
      if (std::find(favorites.begin(), favorites.end(), piece) == favorites.end()) {
        // The limit counts distinct slugs only, so repeats never push a list over 256.
        if (favorites.size() == mostFavorites) return false;
        favorites.emplace_back(piece);
      }
      if (comma == std::string_view::npos) break;
      value = value.substr(comma + 1);
    }
  }
  // Reached only after every piece passed, so a refused value leaves the old list.
  settings.favorites = std::move(favorites);
  return true;
}

struct KnownKey {
  std::string_view key;
  bool (*read)(std::string_view value, Settings& settings);
};

// A reader stores only a valid value, so when a key appears on several lines the last valid one
// wins.
constexpr KnownKey knownKeys[] = {
    {"place", readPlace},
    {"fullscreen", [](std::string_view v, Settings& s) { return readFlag(v, s.fullscreen); }},
    {"span", [](std::string_view v, Settings& s) { return readFlag(v, s.span); }},
    {"repeat", [](std::string_view v, Settings& s) { return readFlag(v, s.repeat); }},
    {"monitor", readMonitor},
    {"window", readWindow},
    {"wallpaper", [](std::string_view v, Settings& s) { return readFlag(v, s.wallpaper); }},
    {"cycle", [](std::string_view v, Settings& s) { return readFlag(v, s.cycle); }},
    {"within", readWithin},
    {"minutes", readMinutes},
    {"frametimes", [](std::string_view v, Settings& s) { return readFlag(v, s.frametimes); }},
    {"favorites", readFavorites},
};

// Only passedOver is counted; dropped marks a fitting line that is lost because kept is full.
enum class LineOutcome { taken, passedOver, dropped };

// A line with a key of no setting is kept for writing back, within the limits.
LineOutcome keepOtherLine(std::string_view key, std::string_view value, Settings& settings) {
  const bool fits = key.size() <= longestKeptKey && key.find_first_of(" \t") == std::string_view::npos &&
                    value.size() <= longestKeptValue;
  // A line whose key or value is outside the limits is passed over, not kept.
  if (!fits) return LineOutcome::passedOver;
  if (settings.kept.size() == mostKept) return LineOutcome::dropped;
  settings.kept.emplace_back(key, value);
  return LineOutcome::taken;
}

LineOutcome readLine(std::string_view line, Settings& settings) {
  const auto equals = line.find('=');
  // A line with no '=' or beginning with '=' has no key.
  if (equals == std::string_view::npos || equals == 0) return LineOutcome::passedOver;
  const std::string_view key = dropTrailing(line.substr(0, equals), " \t\r");
  // A key of nothing but white space could not be read back as the same line once written.
  if (dropLeading(key, whiteSpace).empty()) return LineOutcome::passedOver;
  // Only the first '=' splits the line, so any later '=' stays in the value.
  const std::string_view value = dropTrailing(dropLeading(line.substr(equals + 1), " \t"), " \t\r");
  for (const KnownKey& known : knownKeys) {
    // A known key with a bad value is passed over and not kept, so the line is gone once the
    // settings are written back.
    if (known.key == key) return known.read(value, settings) ? LineOutcome::taken : LineOutcome::passedOver;
  }
  return keepOtherLine(key, value, settings);
}

const char* flag(bool on) { return on ? "1" : "0"; }

const char* withinName(Within within) {
  switch (within) {
    case Within::favorites: return "favorites";
    case Within::all: return "all";
    // Any value other than favorites or all is written as volume.
    default: return "volume";
  }
}

void addLine(std::string& text, std::string_view key, std::string_view value) {
  text.append(key).append("=").append(value).append("\n");
}

std::string windowValue(const Settings& s) {
  return std::to_string(s.left) + "," + std::to_string(s.top) + "," + std::to_string(s.right) + "," +
         std::to_string(s.bottom) + "@" + std::to_string(s.dpi);
}

// Valid slugs only, each once, at most 256.
std::string favoritesValue(const std::vector<std::string>& favorites) {
  std::vector<std::string_view> written;
  std::string value;
  for (const std::string& slug : favorites) {
    // Stopping at 256 keeps the written line within what readFavorites accepts.
    if (written.size() == mostFavorites) break;
    // Invalid or repeated slugs are left out of the written line.
    if (!isSlug(slug) || std::find(written.begin(), written.end(), slug) != written.end()) continue;
    if (!written.empty()) value += ",";
    value += slug;
    written.push_back(slug);
  }
  return value;
}

// Moves an unreadable file out of the way of the settings the run will write; `trouble` says why it could not
// be read. Answers whether the path is now free.
bool setAside(const std::string& path, const std::string& trouble) {
  const std::string aside = path + ".unread";
  const int error = os::moveFile(path, aside);
  if (error == 0) {
    logErr("settings: %s %s, so it was moved to %s and the defaults are used\n", path.c_str(), trouble.c_str(),
           aside.c_str());
    return true;
  }
  logErr("settings: %s %s and could not be moved aside (error %d: %s), so the defaults are used and no settings "
         "are kept this run\n",
         path.c_str(), trouble.c_str(), error, os::errorText(error).c_str());
  return false;
}

}  // namespace

Settings readSettings(std::string_view text, SettingsReading* reading) {
  Settings settings;
  SettingsReading outcome;
  // Over the limit nothing is parsed: the defaults come back with tooLarge set.
  if (text.size() > largestSettingsFile) {
    outcome.tooLarge = true;
    if (reading != nullptr) *reading = outcome;
    return settings;
  }
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) text.remove_prefix(byteOrderMark.size());
  for (;;) {
    const auto end = text.find('\n');
    // Lines split at '\n' only; the trailing '\r' is trimmed, so CRLF files read the same.
    const std::string_view line = dropTrailing(dropLeading(text.substr(0, end), " \t"), " \t\r");
    // Blank and '#' lines are not counted; only lines whose outcome is passedOver are.
    if (!line.empty() && line.front() != '#' && readLine(line, settings) == LineOutcome::passedOver) {
      ++outcome.passedOver;
    }
    // A last line without a final newline is still read.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (reading != nullptr) *reading = outcome;
  return settings;
}

std::string settingsText(const Settings& s) {
  std::string text = header;
  // place, monitor and window are written only when readSettings would accept them back, and an
  // empty rectangle leaves out the window line.
  if (isSlug(s.place)) addLine(text, "place", s.place);
  addLine(text, "fullscreen", flag(s.fullscreen));
  addLine(text, "span", flag(s.span));
  addLine(text, "repeat", flag(s.repeat));
  if (isMonitorName(s.monitor)) addLine(text, "monitor", s.monitor);
  if (s.left < s.right && s.top < s.bottom) addLine(text, "window", windowValue(s));
  addLine(text, "wallpaper", flag(s.wallpaper));
  addLine(text, "cycle", flag(s.cycle));
  addLine(text, "within", withinName(s.within));
  addLine(text, "minutes", std::to_string(s.minutes));
  addLine(text, "frametimes", flag(s.frametimes));
  // Always written, even when the list is empty; "favorites=" reads back as an empty list.
  addLine(text, "favorites", favoritesValue(s.favorites));
  // Kept lines follow the known ones, in the order they were read.
  for (const auto& [key, value] : s.kept) addLine(text, key, value);
  return text;
}

StartSettings readSettingsFile(const std::string& path) {
  int error = 0;
  // Reading one byte past the limit tells an oversized file from one exactly at the limit without
  // reading all of it.
  const std::optional<std::string> text = os::readUpTo(path, largestSettingsFile + 1, &error);
  if (!text) {
    // A missing file or an empty path is no trouble: a value-initialised StartSettings, and
    // nothing is moved.
    if (path.empty() || !os::exists(path)) return {};
    return {Settings{}, setAside(path, "could not be read (" + os::errorText(error) + ")")};
  }
  if (text->size() > largestSettingsFile) {
    return {Settings{}, setAside(path, "is larger than " + std::to_string(largestSettingsFile) + " bytes")};
  }
  SettingsReading reading;
  Settings settings = readSettings(*text, &reading);
  if (reading.passedOver > 0) {
    logErr("settings: %llu lines passed over\n", static_cast<unsigned long long>(reading.passedOver));
  }
  // true, as from a setAside that succeeded: the path holds a readable file and may be written
  // over.
  return {std::move(settings), true};
}

void takePlacement(Settings& settings, const WindowPlacement& placement) {
  settings.fullscreen = placement.fullscreen;
  settings.left = placement.left;
  settings.top = placement.top;
  settings.right = placement.right;
  settings.bottom = placement.bottom;
  settings.dpi = placement.dpi;
  settings.span = placement.span;
  settings.repeat = placement.repeat;
  settings.monitor = placement.monitor;
}

WindowPlacement placementOf(const Settings& settings) {
  return {settings.fullscreen, settings.left,  settings.top,    settings.right,  settings.bottom,
          settings.dpi,        settings.span,  settings.repeat, settings.monitor};
}

void saveSettingsNow(const std::string& path, const Settings& settings) {
  keepFile(path, settingsText(settings), "settings");
}

SettingsKeeper::SettingsKeeper(std::string path, Settings settings, WriteBehind& writer)
    : path_(std::move(path)), settings_(std::move(settings)), writer_(writer), lastQueued_(settingsText(settings_)) {}

void SettingsKeeper::takePlacement(const WindowPlacement& placement) { win::takePlacement(settings_, placement); }

void SettingsKeeper::save() {
  if (path_.empty()) return;
  std::string text = settingsText(settings_);
  // Identical text is not queued again.
  if (text == lastQueued_) return;
  lastQueued_ = text;
  // The lambda owns copies of the path and the text, so later changes to settings_ do not reach a
  // write already queued.
  writer_.put("settings", [path = path_, text = std::move(text)] { keepFile(path, text, "settings"); });
}

void SettingsKeeper::saveAtWindowsEnd() {
  // The writer is drained before the direct write, so the queued writes are dealt with before the
  // final text is written.
  writer_.drain();
  if (!path_.empty()) saveSettingsNow(path_, settings_);
}

}  // namespace lum::win
