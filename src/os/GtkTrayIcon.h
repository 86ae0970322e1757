#pragma once
// The tray icon over GTK 3's status icon (the XEmbed system tray). Nothing here shows a toolkit type.
#include <memory>
#include <string>

#include "os/PictureFile.h"
#include "os/TrayIcon.h"

namespace lum::os {

// The icon, showing `logo` (the program's own mark drawn plainly when it is empty), with its tooltip on the
// display the window system opened; null when the toolkit has not been started. On a desktop without a tray
// the icon is made all the same but never shown, and a line says so.
std::unique_ptr<TrayIcon> makeGtkTrayIcon(const std::string& tip, const PremultipliedPicture& logo);

}  // namespace lum::os
