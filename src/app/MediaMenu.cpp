/*
 * Works out, from the effect registry's descriptors, which places show pictures or videos, and
 * copies the keeper's choice state into the menu's shape.
 */
#include "app/MediaMenu.h"

#include "effect/EffectRegistry.h"

namespace lum::win {

bool showsMedia(const EffectEntry* entry, MediaKind kind) {
  if (entry == nullptr || entry->descriptor == nullptr) return false;
  // Pictures need a non-zero pictureSize, and videos a non-zero usesVideos.
  return kind == MediaKind::pictures ? entry->descriptor->pictureSize != 0 : entry->descriptor->usesVideos != 0;
}

std::vector<std::string> placesShowing(const PlaceRows& rows, MediaKind kind) {
  std::vector<std::string> places;
  // Stops at the shorter of rows and entries.
  for (std::size_t i = 0; i < rows.rows.size() && i < rows.entries.size(); ++i) {
    if (showsMedia(rows.entries[i], kind)) places.push_back(rows.rows[i].shown);
  }
  return places;
}

MediaMenuState mediaMenuOf(MenuChoiceState state) {
  MediaMenuState menu;
  menu.currentShows = state.placeShowsThem;
  menu.chosen = state.chosen;
  menu.setAside = state.setAside;
  menu.pickerOpen = state.busy;
  menu.places = std::move(state.places);
  return menu;
}

}  // namespace lum::win
