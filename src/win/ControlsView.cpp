/*
 * Turns the shell's flat menu rows into the controls window's view. fromMenu first reads every
 * favourite row into a bitset. It then walks the rows again with a stack of open submenu titles,
 * sorting each command row by its id range and, for places, by the submenu path it sits in. Rows
 * with unknown ids are ignored, and a later row with a known id overwrites the button an earlier
 * one set.
 */
#include "win/ControlsView.h"

#include <bitset>
#include <string_view>

namespace lum::win {
namespace {

constexpr std::uint32_t favoriteToggle = 1200;
constexpr std::uint32_t packLine = 1202;
constexpr std::uint32_t nextPlace = 1300;
constexpr std::uint32_t previousPlace = 1301;
constexpr std::uint32_t liveWallpaper = 2001;
constexpr std::uint32_t cyclingOff = 2100;
constexpr std::uint32_t firstPeriod = 2101;
constexpr std::uint32_t lastPeriod = 2106;
constexpr std::uint32_t firstScope = 2140;
constexpr std::uint32_t lastScope = 2142;
constexpr std::uint32_t exitProgram = 2400;
constexpr std::uint32_t choosePictures = 2501;
constexpr std::uint32_t chooseVideos = 2502;
constexpr std::uint32_t setPicturesAside = 2503;
constexpr std::uint32_t bringPicturesBack = 2504;
constexpr std::uint32_t setVideosAside = 2505;
constexpr std::uint32_t bringVideosBack = 2506;
constexpr std::uint32_t firstPlace = 3000;
constexpr std::uint32_t lastPlace = 3127;
constexpr std::uint32_t firstFavorite = 3200;
constexpr std::uint32_t lastFavorite = 3327;
// 128 slots, one per favourite id from 3200 to 3327. A place's index is its id less 3000, so place
// 3005 and favourite 3205 meet at bit 5.
constexpr std::size_t favoriteSlots = lastFavorite - firstFavorite + 1;

constexpr std::array<const char*, 6> periodLabels{"1", "2", "5", "10", "15", "30"};
constexpr std::array<const char*, 3> scopeLabels{"This Volume", "Favorites", "All"};

// The favourites submenu's rows: which places are favourites, and whether the one on screen is.
struct Favorites {
  std::bitset<favoriteSlots> places;
  bool currentIsFavorite = false;
};

// A pass of its own, so a place row is marked whatever the order of the place rows and the
// favourite rows. Any checked favourite row marks the shown place as a favourite.
Favorites readFavorites(const MenuEntry* entries, std::size_t count) {
  Favorites favorites;
  for (std::size_t i = 0; i < count; ++i) {
    const MenuEntry& row = entries[i];
    if (row.kind != MenuEntry::Kind::command || row.id < firstFavorite || row.id > lastFavorite) continue;
    favorites.places.set(row.id - firstFavorite);
    if (row.checked) favorites.currentIsFavorite = true;
  }
  return favorites;
}

// A command's name without the key label after its tab.
std::string labelOf(const std::string& text) { return text.substr(0, text.find('\t')); }

ControlsButton button(std::string label, const MenuEntry& row, bool on) {
  return {std::move(label), row.id, row.enabled, on};
}

// A place counts only inside Places > Volumes > the volume's own submenu.
void addPlace(ControlsView& view, const std::vector<std::string>& open, const MenuEntry& row,
              const Favorites& favorites) {
  // open holds submenu titles from the outside in. A place under another top menu, or fewer than
  // three levels deep, is dropped. The volume is the innermost title, even when the path is deeper
  // than three.
  if (open.size() < 3 || open[0] != "Places" || open[1] != "Volumes") return;
  const std::string& volume = open.back();
  // Consecutive places of one volume join the last entry. The same title appearing again after
  // another volume starts a new entry rather than joining the first.
  if (view.volumes.empty() || view.volumes.back().title != volume) view.volumes.push_back({volume, {}});
  const std::string label = labelOf(row.text);
  const std::size_t index = row.id - firstPlace;
  const bool favorite = index < favoriteSlots && favorites.places.test(index);
  view.volumes.back().places.push_back({label, row.id, row.checked, favorite, row.enabled});
  // The title follows the checked place; with none checked it stays empty.
  if (row.checked) view.title = label;
}

void useCommand(ControlsView& view, const std::vector<std::string>& open, const MenuEntry& row,
                const Favorites& favorites) {
  const std::uint32_t id = row.id;
  if (id >= firstPlace && id <= lastPlace) {
    addPlace(view, open, row, favorites);
  } else if (id >= firstPeriod && id <= lastPeriod) {
    view.periods[id - firstPeriod] = button(periodLabels[id - firstPeriod], row, row.checked);
  } else if (id >= firstScope && id <= lastScope) {
    view.scopes[id - firstScope] = button(scopeLabels[id - firstScope], row, row.checked);
  } else {
    switch (id) {
      // The star is on when any favourite row is checked, not from the toggle row's own check
      // mark.
      case favoriteToggle: view.favorite = button(labelOf(row.text), row, favorites.currentIsFavorite); break;
      case packLine: view.packText = labelOf(row.text); break;
      case nextPlace: view.next = button("Next", row, false); break;
      case previousPlace: view.previous = button("Previous", row, false); break;
      case liveWallpaper: view.leave = button("Leave Live Wallpaper", row, false); break;
      // Off is the scope array's fourth entry, after the three scope ids 2140 to 2142.
      case cyclingOff: view.scopes[3] = button("Off", row, row.checked); break;
      case exitProgram: view.exit = button(labelOf(row.text), row, false); break;
      case choosePictures: view.pictures = button(labelOf(row.text), row, row.checked); break;
      case chooseVideos: view.videos = button(labelOf(row.text), row, row.checked); break;
      case setPicturesAside:
      // Each aside button takes whichever of its two rows the menu holds, so its label tells
      // whether it sets aside or brings back.
      case bringPicturesBack: view.picturesAside = button(labelOf(row.text), row, false); break;
      case setVideosAside:
      case bringVideosBack: view.videosAside = button(labelOf(row.text), row, false); break;
      default: break;
    }
  }
}

}  // namespace

ControlsView ControlsView::fromMenu(const MenuEntry* entries, std::size_t count) {
  ControlsView view;
  if (entries == nullptr) return view;
  const Favorites favorites = readFavorites(entries, count);
  std::vector<std::string> open;
  for (std::size_t i = 0; i < count; ++i) {
    const MenuEntry& row = entries[i];
    switch (row.kind) {
      case MenuEntry::Kind::submenu: open.push_back(row.text); break;
      case MenuEntry::Kind::end:
        // An unmatched end is ignored, so the stack cannot underflow.
        if (!open.empty()) open.pop_back();
        break;
      case MenuEntry::Kind::command: useCommand(view, open, row, favorites); break;
      default: break;
    }
  }
  return view;
}

std::uint32_t ControlsView::currentPlaceCommand() const {
  for (const ControlsVolume& volume : volumes)
    for (const ControlsPlace& place : volume.places)
      if (place.current) return place.command;
  return 0;
}

}  // namespace lum::win
