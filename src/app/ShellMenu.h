#pragma once
// The shell's menus as one flat model, rebuilt from the current state each time a menu is about to open: File,
// Places, View and Help with every text, command identity, check mark and greyed entry. The windows turn it
// into the menu bar, the popups, the tray icon's menu and the Live Wallpaper controls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/PlaceRows.h"
#include "app/Settings.h"
#include "win/MenuModel.h"

namespace lum {
struct EffectEntry;
}

namespace lum::win {

// What the File menu shows of one kind, the user's pictures or videos.
struct MediaMenuState {
  bool currentShows = false;  // the open place shows this kind
  bool chosen = false;        // the user chose some
  bool setAside = false;      // a choice is set aside and can be resumed
  bool pickerOpen = false;    // a picker of this kind is open
  std::vector<std::string> places;  // shown names of the rows that show this kind, in row order
};

// Everything the model is built from.
struct MenuState {
  PlaceRows rows;
  std::size_t currentRow = 0;
  bool currentIsRow = false;
  std::vector<std::string> favorites;
  bool fullscreen = false;
  bool liveWallpaper = false;  // behind the desktop icons, or waiting to go back behind a new desktop
  bool paused = false;         // by the person
  bool span = false;
  bool repeat = false;
  bool cycle = false;
  Within within = Within::volume;
  std::int32_t minutes = 5;
  bool frametimes = false;
  MediaMenuState pictures;
  MediaMenuState videos;
  std::string productName = "Sonorelume";
  std::string placeholderName = "Festoria";
};

// The picture pack's entry: no entry while the label is empty.
struct PackMenuEntry {
  std::string label;
  bool enabled = false;
};

// The window's modes as the menus show them.
struct WindowModes {
  bool fullscreen = false;
  bool liveWallpaper = false;
  bool span = false;
  bool repeat = false;
};

class Win32Window;
class LiveWallpaper;

// The window's modes now, as every menu shows them: the live wallpaper while the picture is on the desktop or
// waits for one (never without `live`).
WindowModes windowModesOf(const Win32Window& window, const LiveWallpaper* live);

// The state of this moment: the rows with the live place's row, the window's modes and the settings' fields
// the menus show.
MenuState menuStateOf(PlaceRows rows, const EffectEntry* live, const Settings& settings, const WindowModes& modes,
                      bool paused, MediaMenuState pictures, MediaMenuState videos);

// The maker's web site, opened by "Visit …" in the Help menu.
inline constexpr std::string_view makerDomain = "sonorelume.app";
inline constexpr std::string_view makerSite = "https://sonorelume.app/";

// What "Visit …" says when no web browser could be started: the address stands on a line of its own at the end,
// nothing after it, so that it is read and copied whole.
std::string noBrowserText(std::string_view address);

// The model with every place in one placeholder submenu of Volumes.
MenuRows menuModel(const MenuState& state);

// The finished model: the placeholder replaced by one submenu a volume run (kept as it is without runs), and
// the pack's entry, when it has a label, at the end of the View menu.
MenuRows menuBarModel(const MenuState& state, const std::vector<VolumeRun>& volumes, const PackMenuEntry& pack);

// A message's text as shown: no translations are supplied, so the text itself.
std::string translated(std::string_view text);

// `singular` when n is 1, else `plural`, with every "{n}" replaced by n in decimal.
std::string countedText(std::string_view singular, std::string_view plural, std::int64_t n);

// Where a kind of media is shown, for "Use My Pictures…  (…)": "not in this place", "in A", "in A or B",
// "in A, B, or C", or for four places and more "in a place that shows pictures" (or videos).
std::string placesThatShowText(const std::vector<std::string>& places, std::string_view kind);

}  // namespace lum::win
