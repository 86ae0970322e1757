#pragma once
// The clipboard over GTK 3: the X display's CLIPBOARD selection, handed to the desktop's clipboard keeper where
// there is one so that the text outlives the program. Nothing here shows a toolkit type.
#include <memory>

#include "os/Clipboard.h"

namespace lum::os {

// The clipboard of the display the window system opened; null when the toolkit has not been started.
std::unique_ptr<Clipboard> makeGtkClipboard();

}  // namespace lum::os
