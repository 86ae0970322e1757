#pragma once
// What the Live Wallpaper controls window shows, read from the shell's menu model: the favourite star,
// previous and next, the places of every volume, the automatic-cycling scope and period, the user's pictures
// and videos, leaving live wallpaper and exit. The window keeps no program state of its own; a click sends
// back the very command id of the menu row the control came from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/MenuModel.h"

namespace lum::win {

struct ControlsButton {
  std::string label;
  std::uint32_t command = 0;  // 0: the menu holds no such row, and the button is not laid out
  bool enabled = false;
  bool on = false;            // a selected choice, or the favourite star filled
  friend bool operator==(const ControlsButton&, const ControlsButton&) = default;
};

struct ControlsPlace {
  std::string label;
  std::uint32_t command = 0;  // 3000 plus the place's index
  bool current = false;       // the place now shown
  bool favorite = false;
  bool enabled = true;        // the menu row's: a greyed place cannot be chosen
  friend bool operator==(const ControlsPlace&, const ControlsPlace&) = default;
};

struct ControlsVolume {
  std::string title;
  std::vector<ControlsPlace> places;
  friend bool operator==(const ControlsVolume&, const ControlsVolume&) = default;
};

struct ControlsView {
  std::string title;  // the current place's label; empty when no place is shown
  ControlsButton favorite;
  ControlsButton previous;
  ControlsButton next;
  std::vector<ControlsVolume> volumes;
  std::string packText;  // the picture pack's menu line, when there is one
  std::array<ControlsButton, 4> scopes;   // this volume, favourites, all, off
  std::array<ControlsButton, 6> periods;  // 1, 2, 5, 10, 15 and 30 minutes
  ControlsButton pictures;
  ControlsButton picturesAside;
  ControlsButton videos;
  ControlsButton videosAside;
  ControlsButton leave;
  ControlsButton exit;

  // Reads the rows once; an empty model gives an empty view.
  static ControlsView fromMenu(const MenuEntry* entries, std::size_t count);
  static ControlsView fromMenu(const MenuRows& rows) { return fromMenu(rows.data(), rows.size()); }

  // The command of the first current place; 0 when none is current.
  std::uint32_t currentPlaceCommand() const;

  friend bool operator==(const ControlsView&, const ControlsView&) = default;
};

}  // namespace lum::win
