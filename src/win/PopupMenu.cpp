/*
 * Each entry point asks the model source for fresh rows, turns a range of them into os menu items
 * with appendMenuEntries, and lets menus.track show them. A chosen id above 0 is queued into
 * commands rather than run.
 */
#include "win/PopupMenu.h"

#include "win/MenuItems.h"

namespace lum::win {
namespace {

void queue(std::uint32_t chosen, std::vector<std::int32_t>& commands) {
  // Only ids above 0 are queued; a 0 from track adds nothing.
  if (chosen > 0) commands.push_back(static_cast<std::int32_t>(chosen));
}

}  // namespace

bool contextMenu(os::PopupMenus& menus, const MenuModelSource& source, os::ScreenPoint at,
                 std::vector<std::int32_t>& commands) {
  if (!source) return false;
  const MenuRows rows = source();
  std::vector<os::MenuItem> items;
  // The whole row range, 0 to the number of rows, goes into the one menu.
  appendMenuEntries(items, rows, 0, rows.size(), true);
  queue(menus.track(items, at), commands);
  return true;
}

bool popUpMenu(os::PopupMenus& menus, const MenuModelSource& source, std::size_t index, os::ScreenPoint at,
               std::vector<std::int32_t>& commands) {
  std::vector<os::MenuItem> items = topMenuItems(source, index);
  // Empty covers three cases: no source, no such top-level menu, and a menu without items. All of
  // them show nothing and answer false.
  if (items.empty()) return false;
  queue(menus.track(items, at), commands);
  return true;
}

std::vector<os::MenuItem> topMenuItems(const MenuModelSource& source, std::size_t index) {
  if (!source) return {};
  const MenuRows rows = source();
  const std::optional<MenuRange> range = topMenuRange(rows, index);
  std::vector<os::MenuItem> items;
  if (range) appendMenuEntries(items, rows, range->first, range->last, false);
  return items;
}

std::optional<std::size_t> topMenuForLetter(char32_t character) {
  switch (character) {
    // The letters follow the indexes popUpMenu takes: 0 File, 1 Places, 2 View, 3 Help.
    case U'F': case U'f': return 0;
    case U'P': case U'p': return 1;
    case U'V': case U'v': return 2;
    case U'H': case U'h': return 3;
    default: return std::nullopt;
  }
}

}  // namespace lum::win
