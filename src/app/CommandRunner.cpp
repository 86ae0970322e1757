/*
 * Turns one pass of window input into Actions and carries them out against CommandWorld. Keys go
 * through keyAction, which also keeps the Escape mark; menu commands go through commandAction;
 * each double-click becomes a full-screen toggle. All actions are gathered first, then carryOut
 * performs them in order, sharing the pass's rows and quit flag.
 */
#include "app/CommandRunner.h"

#include <algorithm>

#include "app/PlaceCommands.h"
#include "os/Log.h"
#include "os/VirtualKeys.h"

namespace lum::win {

// Searches by pointer identity; the index found is the position in rows.entries, and
// toggleFavorite uses the same index into rows.rows.
std::optional<std::size_t> rowOf(const PlaceRows& rows, const EffectEntry* entry) {
  if (entry == nullptr) return std::nullopt;
  const auto found = std::find(rows.entries.begin(), rows.entries.end(), entry);
  if (found == rows.entries.end()) return std::nullopt;
  return static_cast<std::size_t>(found - rows.entries.begin());
}

bool CommandRunner::escapePending(double now) const {
  // The mark holds from its Escape through escapeSeconds, inclusive, and a reading before the mark
  // is not pending. With the mark at 10.0, readings from 10.0 to 13.0 are pending and 13.1 is not.
  return escapeMarked_ && now - escapeAt_ >= 0 && now - escapeAt_ <= escapeSeconds;
}

bool CommandRunner::run(const WindowEvents& input, double now) {
  // The rows are built once and shared by every action of the pass, so an openRow index matches
  // the row count commandAction checked it against.
  const PlaceRows rows = world_.rows();
  bool quit = false;
  std::vector<Action> actions;
  for (const KeyPress& key : input.keys) {
    if (const std::optional<Action> action = keyAction(key, now, quit)) actions.push_back(*action);
  }
  for (const std::int32_t id : input.commands) {
    // Each command sees the minutes setting as it stood before any of this pass's actions run.
    const Action action = commandAction(id, rows.rows.size(), world_.settings().minutes);
    if (action.kind != ActionKind::none) actions.push_back(action);
  }
  actions.insert(actions.end(), input.doubleClicks.size(), Action{.kind = ActionKind::toggleFullscreen});
  for (const Action& action : actions) carryOut(action, rows, now, quit);
  return quit;
}

std::optional<Action> CommandRunner::keyAction(const KeyPress& key, double now, bool& quit) {
  const auto act = [](ActionKind kind) { return Action{.kind = kind}; };
  // Alt+Escape skips this branch; further down it clears the Escape mark and gives no action.
  if (key.key == os::vk::escape && !key.system) {
    if (world_.fullscreen()) {
      world_.setFullscreen(false);  // at once, so a second Escape in the same pass only sets the mark
      escapeMarked_ = false;
    } else if (escapePending(now)) {
      quit = true;
    } else {
      escapeMarked_ = true;
      escapeAt_ = now;
    }
    return std::nullopt;
  }
  // Any other key cancels a pending Escape, even a key that gives no action.
  escapeMarked_ = false;
  if (key.key == os::vk::f11) return act(ActionKind::toggleFullscreen);
  if (key.system) {
    // F11 is checked first, so it works with or without modifiers. With Alt held, only Enter does
    // anything.
    if (key.key == os::vk::enter) return act(ActionKind::toggleFullscreen);
    return std::nullopt;
  }
  if (key.control) {
    if (key.key == 'D') return act(ActionKind::toggleFavorite);
    if (key.key == 'C') return act(ActionKind::copyFromPlace);
    return std::nullopt;
  }
  switch (key.key) {
    case 'C': return act(ActionKind::toggleCycling);
    case os::vk::right: return act(ActionKind::nextPlace);
    case os::vk::left: return act(ActionKind::previousPlace);
    default: return std::nullopt;
  }
}

void CommandRunner::toggleFavorite(const PlaceRows& rows, double now) {
  const std::optional<std::size_t> row = rowOf(rows, world_.liveEntry());
  // Nothing happens when the live place is no row, as with the lobby or with nothing open.
  if (!row) return;
  std::vector<std::string>& favorites = world_.settings().favorites;
  const std::string& slug = rows.rows[*row].slug;
  const auto found = std::find(favorites.begin(), favorites.end(), slug);
  // Favorites hold slugs: the toggle removes the first match or appends the slug at the end, and
  // either way the settings are queued for writing.
  if (found != favorites.end()) {
    favorites.erase(found);
    world_.showCaptionNotice("Removed from Favorites", now);
  } else {
    favorites.push_back(slug);
    world_.showCaptionNotice("Added to Favorites", now);
  }
  world_.saveSettings();
}

void CommandRunner::togglePause(const PlaceRows& rows, double now) {
  if (pause_.on) {
    // Ending a pause moves the cycle clock later by the pause's length, so a 40-second pause puts
    // off the next change by 40 seconds; the length is also added to the run's total.
    const double length = now - pause_.since;
    pause_.on = false;
    pause_.total += length;
    world_.delayCycleClock(length);
    logOut("pause: ended by the person, after %.1f seconds\n", length);
    flushLog();
    return;
  }
  // A pause starts only while a place row is live; ending one needs no row.
  if (!rowOf(rows, world_.liveEntry())) return;
  pause_.on = true;
  pause_.since = now;
  world_.showPausedPicture();
  logOut("pause: paused by the person; nothing drawn, the music still heard\n");
  flushLog();
}

void CommandRunner::toggleFullscreen() {
  // From live wallpaper this toggle always lands in full screen.
  if (world_.liveWallpaper()) {
    world_.switchLiveWallpaper(false);
    world_.setFullscreen(true);
    return;
  }
  world_.setFullscreen(!world_.fullscreen());
}

void CommandRunner::carryOut(const Action& action, const PlaceRows& rows, double now, bool& quit) {
  Settings& settings = world_.settings();
  switch (action.kind) {
    case ActionKind::none: break;
    case ActionKind::openRow:
      if (action.row < rows.entries.size()) world_.askRow(rows.entries[action.row]);
      break;
    case ActionKind::nextPlace: world_.askNeighbour(+1); break;
    case ActionKind::previousPlace: world_.askNeighbour(-1); break;
    case ActionKind::lobby: world_.askLobby(); break;
    case ActionKind::toggleFavorite: toggleFavorite(rows, now); break;
    case ActionKind::toggleFullscreen: toggleFullscreen(); break;
    case ActionKind::toggleLiveWallpaper: world_.switchLiveWallpaper(!world_.liveWallpaper()); break;
    case ActionKind::togglePause: togglePause(rows, now); break;
    case ActionKind::oneMonitor: world_.setSpan(false, false); break;
    case ActionKind::spanMonitors:
      world_.setSpan(true, false);
      world_.setFullscreen(true);
      break;
    case ActionKind::repeatMonitors:
      world_.setSpan(true, true);
      world_.setFullscreen(true);
      break;
    case ActionKind::stopCycling: settings.cycle = false; break;
    // Choosing a period or a within scope also turns cycling on and restarts its clock.
    case ActionKind::setPeriod:
      settings.cycle = true;
      settings.minutes = action.number;
      world_.restartCycleClock();
      break;
    case ActionKind::setWithin:
      settings.cycle = true;
      settings.within = action.variant;
      settings.minutes = action.number;
      world_.restartCycleClock();
      break;
    case ActionKind::toggleCycling:
      settings.cycle = !settings.cycle;
      world_.restartCycleClock();
      break;
    case ActionKind::toggleFrameRate: settings.frametimes = !settings.frametimes; break;
    case ActionKind::usePictures:
      // Only one picker opens at a time: pictures wait while the videos picker is open, and the
      // other way round.
      if (!world_.videosPickerOpen()) world_.choosePictures();
      break;
    case ActionKind::resumePictures:
      if (!world_.videosPickerOpen()) world_.resumePictures();
      break;
    case ActionKind::stopPictures: world_.stopPictures(); break;
    case ActionKind::useVideos:
      if (!world_.picturesPickerOpen()) world_.chooseVideos();
      break;
    case ActionKind::resumeVideos:
      if (!world_.picturesPickerOpen()) world_.resumeVideos();
      break;
    case ActionKind::stopVideos: world_.stopVideos(); break;
    case ActionKind::copyFromPlace: world_.askPlace(copyAsTextCommand); break;
    case ActionKind::offerPack: world_.offerPack(); break;
    case ActionKind::visitWebsite: world_.visitWebsite(); break;
    case ActionKind::about:
      if (world_.liveWallpaper()) world_.switchLiveWallpaper(false);
      world_.showAbout();
      break;
    case ActionKind::exit: quit = true; break;
  }
}

}  // namespace lum::win
