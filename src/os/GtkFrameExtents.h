#pragma once
// The frame a window manager puts round a window, as it says on the window (_NET_FRAME_EXTENTS), in device
// pixels. A frame of nothing is what a window has without a window manager, and before the manager has said.
#include <gdk/gdk.h>

#include "os/NativeWindow.h"

namespace lum::os {

// The frame published on the window now; nothing without one.
FrameInsets publishedFrame(GdkWindow* window);

bool noFrame(const FrameInsets& insets);

// Asks the window manager to publish the frame it would put round the window (_NET_REQUEST_FRAME_EXTENTS),
// which it answers even before the window is on the screen, and waits a quarter of a second at most for the
// answer; nothing without a window manager that offers it.
FrameInsets askedFrame(GdkWindow* window);

}  // namespace lum::os
