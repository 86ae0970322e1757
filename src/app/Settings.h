#pragma once
// What the user chooses survives a restart in "settings.txt": a comment first line, then key=value lines.
// Reading is tolerant (a bad line is passed over and counted, never fatal); writing always gives one canonical
// text, so that a file that needs no change is never written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/WindowPlacement.h"

namespace lum::win {

class WriteBehind;

// Which places automatic cycling chooses among.
enum class Within : std::uint8_t { volume = 0, favorites = 1, all = 2 };

struct Settings {
  std::string place;  // slug of the place last shown
  // The window's placement, in the order and widths of WindowPlacement.
  bool fullscreen = false;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  std::uint32_t dpi = 96;
  bool span = false;
  bool repeat = false;
  std::string monitor;
  bool cycle = false;
  Within within = Within::volume;
  std::int32_t minutes = 5;  // between automatic changes, 1 to 1,440
  bool frametimes = false;
  bool wallpaper = false;  // shown as live wallpaper when last saved
  std::vector<std::string> favorites;  // slugs in the order added, at most 256, no duplicates
  // Lines with keys of no setting, kept in file order and written back, at most 64.
  std::vector<std::pair<std::string, std::string>> kept;
};

// What reading reports besides the record.
struct SettingsReading {
  std::uint64_t passedOver = 0;
  bool tooLarge = false;  // longer than 65,536 bytes: nothing was read
};

// The largest settings file that is read.
inline constexpr std::size_t largestSettingsFile = 65536;

// Parses a whole file's text; reading may be null.
Settings readSettings(std::string_view text, SettingsReading* reading);

// The canonical file text.
std::string settingsText(const Settings& settings);

// The settings file as the start finds it.
struct StartSettings {
  Settings settings;
  bool keepable = true;  // false when a file that could not be read is still in the way: then none is written
};

// Reads the file at `path` for the start; a missing file, or an empty path, gives the defaults. A file that is
// there but cannot be read, or is too large, is first moved aside to the path with ".unread" appended
// (replacing an older one), so that writing the settings never loses the person's own text; one line says
// where it went, and the defaults are used. Lines passed over are counted in one line.
StartSettings readSettingsFile(const std::string& path);

void takePlacement(Settings& settings, const WindowPlacement& placement);
WindowPlacement placementOf(const Settings& settings);

// Writes the canonical text at once on the calling thread (kept whole, label "settings").
void saveSettingsNow(const std::string& path, const Settings& settings);

// The shell's settings for the whole run and how they reach the file: queued on the background writer when
// their text changed, or written at once at the ends. Belongs to the main thread; each queued job owns copies
// of the path and the text, so the writer never touches the record.
class SettingsKeeper {
 public:
  // The path is empty when there is no data folder: then nothing is ever written. The settings are those read
  // at start; their canonical text counts as queued already, so an unchanged file is not written while running.
  SettingsKeeper(std::string path, Settings settings, WriteBehind& writer);

  Settings& settings() { return settings_; }
  const Settings& settings() const { return settings_; }
  const std::string& path() const { return path_; }

  void takePlacement(const WindowPlacement& placement);

  // Queues a write under the key "settings" when the canonical text differs from the text last queued.
  void save();

  // At the end of the main loop and when the session ends: waits until the writer has done every job queued
  // so far, so that none can overwrite what follows, then writes the settings at once.
  void saveAtWindowsEnd();

 private:
  std::string path_;
  Settings settings_;
  WriteBehind& writer_;
  std::string lastQueued_;
};

}  // namespace lum::win
