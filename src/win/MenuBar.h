#pragma once
// The ordinary window's menu bar: made once, when the window has a model to show, with the top-level menus
// File, Places, View and Help, each filled from a fresh model as it opens; hidden in full screen. Commands
// chosen from it join the window's command list at the next pump.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/MenuBar.h"
#include "win/MenuModel.h"

namespace lum::win {

class MenuBar {
 public:
  // Makes the toolkit's bar with these captions and filler (the program passes a GtkMenuBar the window packs;
  // tests a scripted one).
  using BarMaker = std::function<std::unique_ptr<os::MenuBar>(const std::vector<std::string>& titles,
                                                             os::MenuFiller filler)>;

  explicit MenuBar(BarMaker maker) : maker_(std::move(maker)) {}

  // Keeps the source as the menu model (it may be empty). The first call that finds the window there and the
  // model set makes the bar; it shows unless the window is full screen. Later calls only replace the model.
  void setMenuBar(MenuModelSource source, bool windowExists, bool fullscreen);
  // Shows the bar for a normal window and hides it in full screen.
  void setFullscreen(bool fullscreen);
  // Moves the commands chosen from the bar since the last pump to `commands`.
  void pump(std::vector<std::int32_t>& commands);

  const MenuModelSource& menuModel() const { return source_; }
  bool made() const { return bar_ != nullptr; }

 private:
  BarMaker maker_;
  MenuModelSource source_;
  std::unique_ptr<os::MenuBar> bar_;
};

}  // namespace lum::win
