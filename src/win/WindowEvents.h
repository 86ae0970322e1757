#pragma once
// What the main window hands the shell once a loop turn: what happened to it, and the input gathered since
// the last turn, oldest first.
#include <cstdint>
#include <vector>

namespace lum::win {

struct KeyPress {
  std::int32_t key = 0;  // the key code (os/VirtualKeys.h)
  bool system = false;   // Alt was down, or the key is F10
  bool control = false;  // Ctrl was down
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct PointerClick {
  double x = 0;  // in the picture, device pixels
  double y = 0;
  double width = 0;  // the picture's size at that moment
  double height = 0;
  friend bool operator==(const PointerClick&, const PointerClick&) = default;
};

struct WindowEvents {
  bool quit = false;            // the window was closed, a quit signal came, or the session is ending
  bool destroyed = false;       // the window was destroyed while it was not the live wallpaper
  bool resized = false;         // the picture's size changed, or full screen, span or repeat changed
  bool monitorChanged = false;  // another monitor, the displays or their scale changed, or the computer woke
  bool suspending = false;      // the computer is about to sleep
  bool resumed = false;         // the computer woke
  bool desktopLost = false;     // the desktop window the live wallpaper sat in disappeared
  bool windowLost = false;      // the main window was destroyed while it was the live wallpaper
  bool taskbarCreated = false;  // the desktop's panel was made again
  bool exposed = false;         // part of the picture was uncovered and must be presented again
  std::vector<KeyPress> keys;   // first presses only; a held key's repeats are not recorded
  std::vector<std::int32_t> commands;
  std::vector<PointerClick> clicks;        // left-button releases that do not end a double click
  std::vector<PointerClick> doubleClicks;  // left-button double clicks
};

}  // namespace lum::win
