#pragma once
// A window's menu bar as the toolkit shows it: fixed top-level menus whose items are asked for afresh each
// time one of them opens, so they are never stale. Chosen ids are posted and taken when the window pumps.
// The program uses the GTK implementation (GtkMenuBar.h); the window packs its widget above the picture.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "os/PopupMenus.h"

namespace lum::os {

// The items of top-level menu number `index`, asked for just before it opens.
using MenuFiller = std::function<std::vector<MenuItem>(std::size_t index)>;

class MenuBar {
 public:
  virtual ~MenuBar() = default;
  // The bar is hidden in full screen.
  virtual void setVisible(bool visible) = 0;
  // The ids chosen since the last call, oldest first.
  virtual std::vector<std::uint32_t> takeChosen() = 0;
};

}  // namespace lum::os
