#pragma once
// The desktop of the X display the toolkit opened, read through Xlib and the window manager's published
// properties (EWMH); the program's own window is made part of the desktop through the toolkit's window hints.
#include "os/DesktopWindows.h"
