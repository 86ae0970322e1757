/*
 * Builds the shell's menus as one flat list of rows, where each submenu row is closed by its own
 * end row, from a MenuState snapshot made by menuStateOf. menuModel writes File, Places, View and
 * Help in that order, with every place in one placeholder submenu under Places > Volumes.
 * menuBarModel walks that list, keeping the titles of the open submenus. It swaps the placeholder
 * for one submenu per volume run and adds the pack's entry after View's Span submenu. A place
 * command's id is a base plus its row index, and writeVolumes uses that index to sort entries into
 * runs.
 */
#include "app/ShellMenu.h"

#include <algorithm>

#include "app/CommandRunner.h"
#include "app/Commands.h"
#include "app/LiveWallpaper.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;

// Each beginSubmenu needs a matching endSubmenu, because menuBarModel finds a submenu's end by
// counting depth over these row kinds; structural rows carry id 0, unchecked and enabled.
void beginSubmenu(MenuRows& rows, std::string title) { rows.push_back({Kind::submenu, std::move(title), 0, false, true}); }
void endSubmenu(MenuRows& rows) { rows.push_back({Kind::end, "", 0, false, true}); }
void addSeparator(MenuRows& rows) { rows.push_back({Kind::separator, "", 0, false, true}); }

// As live wallpaper the picture takes no keys, so no entry names one.
void addMenuItem(MenuRows& rows, const MenuState& state, std::string text, std::uint32_t id, bool checked,
                 bool enabled) {
  // Cuts at the first tab and drops the shortcut text after it, so "Exit\tAlt+F4" becomes "Exit";
  // without a tab, find gives npos and substr keeps the whole text.
  if (state.liveWallpaper) text = text.substr(0, text.find('\t'));
  rows.push_back({Kind::command, std::move(text), id, checked, enabled});
}

bool isFavorite(const MenuState& state, const std::string& slug) {
  return std::find(state.favorites.begin(), state.favorites.end(), slug) != state.favorites.end();
}

// currentRow is 0 when no row is current, so currentIsRow is tested first; without it, row 0 would
// show checked in the lobby.
bool isCurrent(const MenuState& state, std::size_t row) { return state.currentIsRow && state.currentRow == row; }

struct MediaLines {
  std::string_view kind;  // "pictures" or "videos"
  std::string use;
  std::string stop;
  std::string resume;
  std::uint32_t useId;
  std::uint32_t stopId;
  std::uint32_t resumeId;
};

void mediaMenuLines(MenuRows& rows, const MenuState& state, const MediaMenuState& media, bool pickerOpen,
                    const MediaLines& lines) {
  // The use line and the stop or resume line are greyed together: when the open place does not
  // show this kind, or when either picker is open.
  const bool enabled = media.currentShows && !pickerOpen;
  std::string use = lines.use;
  // With more than three places showing pictures, the line reads "Use My Pictures…  (in a place
  // that shows pictures)".
  if (!media.currentShows) use += "  (" + placesThatShowText(media.places, lines.kind) + ")";
  addMenuItem(rows, state, use, lines.useId, false, enabled);
  // At most one of stop and resume is added, and chosen wins over setAside; when both are false,
  // only the use line appears.
  if (media.chosen) {
    addMenuItem(rows, state, lines.stop, lines.stopId, false, enabled);
  } else if (media.setAside) {
    addMenuItem(rows, state, lines.resume, lines.resumeId, false, enabled);
  }
}

void fileMenu(MenuRows& rows, const MenuState& state) {
  beginSubmenu(rows, "File");
  addMenuItem(rows, state, "Lobby", command::lobby, !state.currentIsRow, true);
  addSeparator(rows);
  // While either picker is open, both kinds count as having one open.
  const bool pickerOpen = state.pictures.pickerOpen || state.videos.pickerOpen;
  mediaMenuLines(rows, state, state.pictures, pickerOpen,
                 {"pictures", "Use My Pictures\u2026", "Stop Showing My Pictures", "Resume My Pictures",
                  command::usePictures, command::stopPictures, command::resumePictures});
  mediaMenuLines(rows, state, state.videos, pickerOpen,
                 {"videos", "Use My Videos\u2026", "Stop Showing My Videos", "Resume My Videos", command::useVideos,
                  command::stopVideos, command::resumeVideos});
  addSeparator(rows);
  addMenuItem(rows, state, "Exit\tAlt+F4", command::exit, false, true);
  endSubmenu(rows);
}

void placesMenu(MenuRows& rows, const MenuState& state) {
  const std::vector<PlaceRow>& places = state.rows.rows;
  beginSubmenu(rows, "Places");
  beginSubmenu(rows, "Favorites");
  bool listed = false;
  // Favourites are listed in the order they were added, not in row order. A slug with no row adds
  // nothing, and a slug on several rows adds each of them. Row 3 gets id favoriteRow + 3.
  for (const std::string& favorite : state.favorites) {
    for (std::size_t row = 0; row < places.size(); ++row) {
      if (places[row].slug != favorite) continue;
      addMenuItem(rows, state, places[row].shown, command::favoriteRow + static_cast<std::uint32_t>(row),
                  isCurrent(state, row), places[row].built);
      listed = true;
    }
  }
  if (!listed) addMenuItem(rows, state, "(none yet)", command::noFavorites, false, false);
  endSubmenu(rows);
  // currentRow is checked against the row count before it indexes places.
  const bool favorite = state.currentIsRow && state.currentRow < places.size() &&
                        isFavorite(state, places[state.currentRow].slug);
  // Greyed in the lobby, where no row is current to add or remove.
  addMenuItem(rows, state, favorite ? "Remove from Favorites\tCtrl+D" : "Add to Favorites\tCtrl+D",
              command::toggleFavorite, false, state.currentIsRow);
  addSeparator(rows);
  beginSubmenu(rows, "Volumes");
  // All rows go into the one submenu named placeholderName; menuBarModel replaces it only when
  // there are volume runs.
  beginSubmenu(rows, state.placeholderName);
  for (std::size_t row = 0; row < places.size(); ++row) {
    addMenuItem(rows, state, places[row].shown, command::placeRow + static_cast<std::uint32_t>(row),
                isCurrent(state, row), places[row].built);
  }
  endSubmenu(rows);
  endSubmenu(rows);
  addSeparator(rows);
  addMenuItem(rows, state, "Next Place\tRight Arrow", command::nextPlace, false, true);
  addMenuItem(rows, state, "Previous Place\tLeft Arrow", command::previousPlace, false, true);
  endSubmenu(rows);
}

std::size_t favoriteRowCount(const MenuState& state) {
  return static_cast<std::size_t>(std::count_if(state.rows.rows.begin(), state.rows.rows.end(),
                                                [&](const PlaceRow& row) { return isFavorite(state, row.slug); }));
}

void viewMenu(MenuRows& rows, const MenuState& state) {
  beginSubmenu(rows, "View");
  addMenuItem(rows, state, "Full Screen\tF11", command::fullScreen, state.fullscreen && !state.liveWallpaper, true);
  addMenuItem(rows, state, "Live Wallpaper", command::liveWallpaper, state.liveWallpaper, true);
  // Stays enabled while paused, even with no current row, so that a pause can always be undone.
  addMenuItem(rows, state, "Pause", command::pause, state.paused, state.currentIsRow || state.paused);
  beginSubmenu(rows, "Automatic Cycling");
  const bool withinFavorites = state.cycle && state.within == Within::favorites;
  addMenuItem(rows, state, "Within This Volume", command::withinVolume, state.cycle && state.within == Within::volume,
              true);
  // Needs at least two favourite rows to cycle among, but stays enabled while checked.
  // favoriteRowCount counts rows whose slug is a favourite, not the entries of the list.
  addMenuItem(rows, state, "Within Favorites", command::withinFavorites, withinFavorites,
              favoriteRowCount(state) >= 2 || withinFavorites);
  addMenuItem(rows, state, "All", command::withinAll, state.cycle && state.within == Within::all, true);
  addMenuItem(rows, state, "Stop Cycling", command::stopCycling, !state.cycle, true);
  addSeparator(rows);
  beginSubmenu(rows, "Period");
  // Period i gets id firstPeriod + i; only a period equal to the settings' minutes is checked, so
  // a value matching none leaves all of them unchecked.
  for (std::size_t i = 0; i < std::size(periodMinutes); ++i) {
    const std::int32_t minutes = periodMinutes[i];
    // For 5 minutes the plural form gives "Every 5 Minutes".
    const std::string text =
        minutes == 1 ? translated("Every Minute") : countedText("Every {n} Minute", "Every {n} Minutes", minutes);
    addMenuItem(rows, state, text, command::firstPeriod + static_cast<std::uint32_t>(i), state.minutes == minutes,
                true);
  }
  endSubmenu(rows);
  endSubmenu(rows);
  addMenuItem(rows, state, "Show Frame Rate", command::frameRate, state.frametimes, true);
  addSeparator(rows);
  addMenuItem(rows, state, "Ambient Mode", command::ambientMode, false, false);
  beginSubmenu(rows, "Span");
  addMenuItem(rows, state, "One Monitor", command::oneMonitor, !state.span, true);
  // Span and Repeat are exclusive checks: repeat already counts only with span (see menuStateOf).
  addMenuItem(rows, state, "Span All Monitors", command::spanMonitors, state.span && !state.repeat, true);
  addMenuItem(rows, state, "Repeat on Each Monitor", command::repeatMonitors, state.span && state.repeat, true);
  endSubmenu(rows);
  endSubmenu(rows);
}

void helpMenu(MenuRows& rows, const MenuState& state) {
  beginSubmenu(rows, "Help");
  addMenuItem(rows, state, "How to Use " + state.productName + "\tF1", command::howToUse, false, false);
  addMenuItem(rows, state, "What's New", command::whatsNew, false, false);
  addMenuItem(rows, state, "Visit " + std::string(makerDomain), command::visitWebsite, false, true);
  addSeparator(rows);
  addMenuItem(rows, state, "About " + state.productName, command::about, false, true);
  endSubmenu(rows);
}

// The volume submenus that stand in the placeholder's stead: each run's commands, in their order.
void writeVolumes(MenuRows& out, const MenuRows& placeholder, const std::vector<VolumeRun>& volumes) {
  for (const VolumeRun& run : volumes) {
    beginSubmenu(out, std::string(run.name));
    for (const MenuEntry& entry : placeholder) {
      // Row index is id minus placeRow, and a run covers rows first up to first + count - 1: a run
      // with first 4 and count 3 takes rows 4, 5 and 6. Rows outside every run are dropped.
      if (entry.kind != Kind::command || entry.id < command::placeRow) continue;
      const std::size_t row = entry.id - command::placeRow;
      if (row >= run.first && row < run.first + run.count) out.push_back(entry);
    }
    endSubmenu(out);
  }
}

}  // namespace

WindowModes windowModesOf(const Win32Window& window, const LiveWallpaper* live) {
  // Live wallpaper shows only when a LiveWallpaper exists and reports that mode.
  return {window.fullscreen, live != nullptr && live->isLiveWallpaper(), window.span, window.repeat};
}

MenuState menuStateOf(PlaceRows rows, const EffectEntry* live, const Settings& settings, const WindowModes& modes,
                      bool paused, MediaMenuState pictures, MediaMenuState videos) {
  MenuState state;
  // The live row is looked up before rows is moved into the state on the next line.
  const std::optional<std::size_t> current = rowOf(rows, live);
  state.rows = std::move(rows);
  state.currentIsRow = current.has_value();
  state.currentRow = current.value_or(0);
  state.favorites = settings.favorites;
  state.fullscreen = modes.fullscreen;
  state.liveWallpaper = modes.liveWallpaper;
  state.paused = paused;
  state.span = modes.span;
  // Repeat is kept only together with span, so a stored repeat flag alone checks nothing.
  state.repeat = modes.span && modes.repeat;
  state.cycle = settings.cycle;
  state.within = settings.within;
  state.minutes = settings.minutes;
  state.frametimes = settings.frametimes;
  state.pictures = std::move(pictures);
  state.videos = std::move(videos);
  return state;
}

MenuRows menuModel(const MenuState& state) {
  MenuRows rows;
  fileMenu(rows, state);
  placesMenu(rows, state);
  viewMenu(rows, state);
  helpMenu(rows, state);
  return rows;
}

MenuRows menuBarModel(const MenuState& state, const std::vector<VolumeRun>& volumes, const PackMenuEntry& pack) {
  const MenuRows model = menuModel(state);
  MenuRows out;
  // A guess at capacity: a submenu row and an end row per run, plus the pack entry.
  out.reserve(model.size() + 2 * volumes.size() + 1);
  std::vector<std::string> path;  // titles of the open submenus
  for (std::size_t i = 0; i < model.size(); ++i) {
    const MenuEntry& entry = model[i];
    if (entry.kind == Kind::submenu) {
      // Only a submenu opened directly inside Places > Volumes is the placeholder; with no
      // volumes, it is copied as it stands.
      const bool placeholder = path == std::vector<std::string>{"Places", "Volumes"} && !volumes.empty();
      if (placeholder) {
        // Take the placeholder's rows out up to its end and write the volumes in their stead.
        MenuRows taken;
        // Depth starts at 1 for the placeholder's own row. Rows inside it are collected, and its
        // closing end row, where depth reaches 0, is not.
        std::size_t depth = 1;
        for (++i; i < model.size() && depth > 0; ++i) {
          if (model[i].kind == Kind::submenu) ++depth;
          if (model[i].kind == Kind::end) --depth;
          if (depth > 0) taken.push_back(model[i]);
        }
        // The loop left i one past the placeholder's end row; stepping back lets the outer loop's
        // increment land on the row after it.
        --i;
        writeVolumes(out, taken, volumes);
        continue;
      }
      path.push_back(entry.text);
      out.push_back(entry);
      continue;
    }
    out.push_back(entry);
    // Each end row closes the innermost title in path; Span is View's last submenu, so the pack
    // entry lands just before View's end.
    if (entry.kind != Kind::end || path.empty()) continue;
    const bool spanEnds = path == std::vector<std::string>{"View", "Span"};
    path.pop_back();
    if (spanEnds && !pack.label.empty()) {
      out.push_back({Kind::command, pack.label, command::offerPack, false, pack.enabled});
    }
  }
  return out;
}

std::string translated(std::string_view text) { return std::string(text); }

std::string countedText(std::string_view singular, std::string_view plural, std::int64_t n) {
  std::string text(n == 1 ? singular : plural);
  const std::string number = std::to_string(n);
  // The search resumes after the inserted digits, so each "{n}" is replaced once and the number is
  // never searched again.
  for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at + number.size())) {
    text.replace(at, 3, number);
  }
  return text;
}

std::string placesThatShowText(const std::vector<std::string>& places, std::string_view kind) {
  // One place gives "in A", two give "in A or B", three give "in A, B, or C"; each name passes
  // through lowerLeadingThe.
  if (places.empty()) return "not in this place";
  if (places.size() > 3) return "in a place that shows " + std::string(kind);
  std::string text = "in " + lowerLeadingThe(places[0]);
  if (places.size() == 2) return text + " or " + lowerLeadingThe(places[1]);
  if (places.size() == 3) text += ", " + lowerLeadingThe(places[1]) + ", or " + lowerLeadingThe(places[2]);
  return text;
}

std::string noBrowserText(std::string_view address) {
  return "No web browser could be started to open the site.\n\nTo visit it, type this address into a web browser "
         "yourself:\n\n" +
         std::string(address);
}

}  // namespace lum::win
