#pragma once
// Popup menus over GTK 3. Nothing here shows a toolkit type.
#include <memory>

#include "os/PopupMenus.h"

namespace lum::os {

// Popup menus on the display the window system opened; null when the toolkit has not been started.
std::unique_ptr<PopupMenus> makeGtkPopupMenus();

}  // namespace lum::os
