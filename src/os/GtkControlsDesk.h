#pragma once
// The controls window's desk over GTK 3 on X11. Nothing here shows a toolkit type.
#include <memory>
#include <string>
#include <vector>

#include "os/ControlsDesk.h"

namespace lum::os {

// Connects to the display as the main window does (starting the toolkit when it is not yet); null with `why`
// set to a sentence for the user when there is no display.
std::unique_ptr<ControlsDesk> makeGtkControlsDesk(std::string& why);

// The fonts that desk makes, from the faces installed here; they measure without a display. Null when the
// type library gives no context.
std::unique_ptr<ControlsFonts> makePangoControlsFonts(const std::vector<FontRequest>& fonts);

}  // namespace lum::os
