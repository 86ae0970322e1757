/*
 * Maps a menu command identity to an Action. The two place-row ranges are tried first, then the
 * period entries, then the three within entries, and last the fixed table; any other number gives
 * an action of kind none.
 */
#include "app/Commands.h"

namespace lum::win {
namespace {

// Sets only the kind; row, number and variant keep their defaults.
Action simple(ActionKind kind) { return {.kind = kind}; }

Action fixedCommand(std::int64_t id) {
  switch (id) {
    case command::toggleFavorite: return simple(ActionKind::toggleFavorite);
    case command::nextPlace: return simple(ActionKind::nextPlace);
    case command::previousPlace: return simple(ActionKind::previousPlace);
    case command::fullScreen: return simple(ActionKind::toggleFullscreen);
    case command::liveWallpaper: return simple(ActionKind::toggleLiveWallpaper);
    case command::pause: return simple(ActionKind::togglePause);
    case command::oneMonitor: return simple(ActionKind::oneMonitor);
    case command::spanMonitors: return simple(ActionKind::spanMonitors);
    case command::repeatMonitors: return simple(ActionKind::repeatMonitors);
    case command::offerPack: return simple(ActionKind::offerPack);
    case command::stopCycling: return simple(ActionKind::stopCycling);
    case command::frameRate: return simple(ActionKind::toggleFrameRate);
    case command::about: return simple(ActionKind::about);
    case command::exit: return simple(ActionKind::exit);
    case command::lobby: return simple(ActionKind::lobby);
    case command::usePictures: return simple(ActionKind::usePictures);
    case command::useVideos: return simple(ActionKind::useVideos);
    case command::stopPictures: return simple(ActionKind::stopPictures);
    case command::resumePictures: return simple(ActionKind::resumePictures);
    case command::stopVideos: return simple(ActionKind::stopVideos);
    case command::resumeVideos: return simple(ActionKind::resumeVideos);
    case command::visitWebsite: return simple(ActionKind::visitWebsite);
    default: return {};  // 1201, 2020, 2600 and 2601 do nothing, like any unknown number
  }
}

// The row of a place identity in `range` (3000 or 3200), when it names one of the rows.
bool placeRowOf(std::int64_t id, std::uint32_t range, std::size_t rows, std::uint64_t& row) {
  // The range is half-open. 3205 against 3200 gives row 5, which counts only when there are at
  // least 6 rows.
  if (id < range || id >= std::int64_t{range} + command::placeRange) return false;
  row = static_cast<std::uint64_t>(id - range);
  return row < rows;
}

}  // namespace

Action commandAction(std::int64_t id, std::size_t rows, std::int32_t minutes) {
  std::uint64_t row = 0;
  // The two ranges do not overlap, since 3000 + 128 ends below 3200. Both give openRow with the
  // offset as the row.
  if (placeRowOf(id, command::placeRow, rows, row) || placeRowOf(id, command::favoriteRow, rows, row)) {
    return {.kind = ActionKind::openRow, .row = row};
  }
  // Identities 2101 to 2106 index periodMinutes, so 2103 gives setPeriod with 5 minutes.
  const std::int64_t period = id - command::firstPeriod;
  if (period >= 0 && period < static_cast<std::int64_t>(std::size(periodMinutes))) {
    return {.kind = ActionKind::setPeriod, .number = periodMinutes[period]};
  }
  // The offset from 2140 (0, 1 or 2) becomes the Within value, and the current minutes are carried
  // along unchanged.
  if (id >= command::withinVolume && id <= command::withinAll) {
    return {.kind = ActionKind::setWithin,
            .number = minutes,
            .variant = static_cast<Within>(id - command::withinVolume)};
  }
  return fixedCommand(id);
}

}  // namespace lum::win
