#pragma once
// The shell's commands: the fixed command identities of the menus, and the translation of a command into an
// action. The identities are the numbers the windows report when an entry is chosen, and the Live Wallpaper
// controls look commands up by them, so they never change.
#include <cstddef>
#include <cstdint>

#include "app/Settings.h"

namespace lum::win::command {

inline constexpr std::uint32_t toggleFavorite = 1200;
inline constexpr std::uint32_t noFavorites = 1201;
inline constexpr std::uint32_t nextPlace = 1300;
inline constexpr std::uint32_t previousPlace = 1301;
inline constexpr std::uint32_t fullScreen = 2000;
inline constexpr std::uint32_t liveWallpaper = 2001;
inline constexpr std::uint32_t pause = 2002;
inline constexpr std::uint32_t oneMonitor = 2010;
inline constexpr std::uint32_t spanMonitors = 2011;
inline constexpr std::uint32_t repeatMonitors = 2012;
inline constexpr std::uint32_t ambientMode = 2020;
inline constexpr std::uint32_t offerPack = 2030;
inline constexpr std::uint32_t stopCycling = 2100;
inline constexpr std::uint32_t firstPeriod = 2101;  // 2101 to 2106: the periods of periodMinutes
inline constexpr std::uint32_t withinVolume = 2140;
inline constexpr std::uint32_t withinFavorites = 2141;
inline constexpr std::uint32_t withinAll = 2142;
inline constexpr std::uint32_t frameRate = 2200;
inline constexpr std::uint32_t about = 2300;
inline constexpr std::uint32_t exit = 2400;
inline constexpr std::uint32_t lobby = 2500;
inline constexpr std::uint32_t usePictures = 2501;
inline constexpr std::uint32_t useVideos = 2502;
inline constexpr std::uint32_t stopPictures = 2503;
inline constexpr std::uint32_t resumePictures = 2504;
inline constexpr std::uint32_t stopVideos = 2505;
inline constexpr std::uint32_t resumeVideos = 2506;
inline constexpr std::uint32_t howToUse = 2600;
inline constexpr std::uint32_t whatsNew = 2601;
inline constexpr std::uint32_t visitWebsite = 2602;
inline constexpr std::uint32_t placeRow = 3000;     // + row: the row in its volume's submenu
inline constexpr std::uint32_t favoriteRow = 3200;  // + row: the row in the Favorites submenu
inline constexpr std::uint32_t placeRange = 128;    // rows each place range holds

}  // namespace lum::win::command

namespace lum::win {

// The minutes of the Period entries, in menu order.
inline constexpr std::int32_t periodMinutes[] = {1, 2, 5, 10, 15, 30};

enum class ActionKind : std::uint8_t {
  none,
  openRow,
  nextPlace,
  previousPlace,
  lobby,
  toggleFavorite,
  toggleFullscreen,
  toggleLiveWallpaper,
  togglePause,
  oneMonitor,
  spanMonitors,
  repeatMonitors,
  stopCycling,
  setPeriod,
  setWithin,
  toggleCycling,
  toggleFrameRate,
  copyFromPlace,
  usePictures,
  resumePictures,
  stopPictures,
  useVideos,
  resumeVideos,
  stopVideos,
  offerPack,
  visitWebsite,
  about,
  exit,
};

// One translated input.
struct Action {
  ActionKind kind = ActionKind::none;
  std::uint64_t row = 0;       // openRow
  std::int32_t number = 0;     // minutes: setPeriod, setWithin
  Within variant = Within::volume;  // setWithin
  friend bool operator==(const Action&, const Action&) = default;
};

// The action for a command identity; `rows` is the number of place rows of this pass and `minutes` the
// current minutes setting. Identities outside the table, and place rows beyond the rows, give none.
Action commandAction(std::int64_t command, std::size_t rows, std::int32_t minutes);

}  // namespace lum::win
