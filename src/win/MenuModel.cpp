/*
 * Tracks nesting depth: a submenu row at depth 0 starts a range and the end row that brings depth
 * back to 0 closes it, so nested submenus stay inside their top menu's range.
 */
#include "win/MenuModel.h"

namespace lum::win {

std::optional<MenuRange> topMenuRange(const MenuRows& rows, std::size_t index) {
  std::size_t depth = 0;
  std::size_t closed = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    switch (rows[i].kind) {
      case MenuEntry::Kind::submenu:
        if (depth == 0) start = i + 1;
        ++depth;
        break;
      case MenuEntry::Kind::end:
        if (depth == 0) break;  // a surplus end closes nothing
        --depth;
        if (depth == 0) {
          if (closed == index) return MenuRange{start, i};
          ++closed;
        }
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace lum::win
