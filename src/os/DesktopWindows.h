#pragma once
// The desktop as the display server shows it: the top-level windows in their stacking order with what the live
// wallpaper needs to know of each, and the few steps that make the program's window part of the desktop,
// below every other window, and take it back. The program uses the X11 implementation (X11DesktopWindows.h);
// tests script ScriptedDesktopWindows.h.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/NativeWindow.h"
#include "os/ScreenRect.h"

namespace lum::os {

// One top-level window. Where a window manager frames its clients, the record is the frame's place in the
// stack with the client's properties.
struct DesktopWindow {
  std::uint64_t id = 0;      // the top-level window (the frame, when the window manager made one)
  std::uint64_t client = 0;  // the window that carries the client's properties; `id` when not framed
  std::string className;     // the client's class name (WM_CLASS), UTF-8; empty when unknown
  ScreenRect rect;           // the frame's rectangle on the screen, device pixels
  bool viewable = false;     // mapped, and so are its parents
  bool desktop = false;      // typed as the desktop (_NET_WM_WINDOW_TYPE_DESKTOP)
  bool dock = false;         // typed as a panel or dock (_NET_WM_WINDOW_TYPE_DOCK)
  bool minimised = false;    // hidden or iconic
  bool fullscreen = false;   // in the window manager's full-screen state
  bool ours = false;         // made by this process
  bool translucent = false;  // it asks to be drawn at less than full opacity (_NET_WM_WINDOW_OPACITY)
  bool focusable = true;     // it accepts the keyboard focus
};

struct DesktopTree {
  std::uint64_t root = 0;              // 0 when there is no display
  std::vector<DesktopWindow> windows;  // from the top of the stack down
  std::uint64_t active = 0;            // the client the window manager says is active; 0 for none
  bool activeKnown = false;            // a window manager publishes the active window
  std::uint64_t windowManager = 0;     // the window manager's check window; 0 without one
};

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;

  // The desktop now; nothing is cached.
  virtual DesktopTree tree() const = 0;
  // The top-level window the display server knows the program's window by; 0 when it has none.
  virtual std::uint64_t windowId(const NativeWindow& window) const = 0;
  // Whether that window still exists.
  virtual bool exists(std::uint64_t id) const = 0;
  // The window manager's check window now; 0 when none runs. A new one means the window manager restarted.
  virtual std::uint64_t windowManager() const = 0;
  // Whether the program's window is shown, and showing or hiding it without raising it or taking the focus.
  virtual bool visible(const NativeWindow& window) const = 0;
  virtual void setVisible(NativeWindow& window, bool shown) = 0;
  // Makes the window part of the desktop: typed as a desktop window, on every workspace, out of the task
  // list, kept below, and stacked right under `above` (at the bottom of every window when 0). False with
  // `why` set to the display server's refusal, such as "error 3".
  virtual bool enterDesktop(NativeWindow& window, std::uint64_t above, std::string& why) = 0;
  // Makes it an ordinary top-level window again, full screen when `fullscreen`, raised above the others and,
  // when shown, given the keyboard.
  virtual void leaveDesktop(NativeWindow& window, bool fullscreen) = 0;
  // Makes a window paint itself again, its children included; nothing when it does not exist.
  virtual void redraw(std::uint64_t id) = 0;
  // Takes the window out of sight at once; for the crash guard, so it does as little as it can.
  virtual void hideNow(std::uint64_t id) = 0;
};

// The desktop of the display the toolkit opened; null when there is none.
std::unique_ptr<DesktopWindows> makeX11DesktopWindows();

}  // namespace lum::os
