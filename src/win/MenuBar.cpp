/*
 * Builds the bar once through the maker and passes on the ids chosen from it.
 */
#include "win/MenuBar.h"

#include "win/MenuItems.h"
#include "win/PopupMenu.h"

namespace lum::win {

void MenuBar::setMenuBar(MenuModelSource source, bool windowExists, bool fullscreen) {
  source_ = std::move(source);
  if (bar_ != nullptr || !windowExists || !source_) return;
  std::vector<std::string> titles;
  for (const char* title : topMenuTitles) titles.push_back(menuText(title, true));
  // The filler reads source_ each time a menu opens, so a model swapped in by a later setMenuBar
  // is the one shown.
  bar_ = maker_(titles, [this](std::size_t index) { return topMenuItems(source_, index); });
  setFullscreen(fullscreen);
}

void MenuBar::setFullscreen(bool fullscreen) {
  if (bar_ != nullptr) bar_->setVisible(!fullscreen);
}

void MenuBar::pump(std::vector<std::int32_t>& commands) {
  if (bar_ == nullptr) return;
  for (const std::uint32_t id : bar_->takeChosen()) {
    // An id of 0, which the model gives rows that are not commands, is dropped.
    if (id > 0) commands.push_back(static_cast<std::int32_t>(id));
  }
}

}  // namespace lum::win
