#pragma once
// The program's windows as the toolkit gives them: a window system that lists the monitors and makes
// top-level windows, and the windows themselves. The toolkit's handlers only post events into each window's
// queue; the application takes them out when it pumps, so it is never called back from inside the toolkit.
// The program uses the GTK implementation (GtkWindowSystem.h); tests script ScriptedWindowSystem.h.
#include <vulkan/vulkan_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/MenuBar.h"
#include "os/OverlayWindow.h"
#include "os/PictureFile.h"
#include "os/ScreenRect.h"

namespace lum::os {

// One monitor as the display server reports it now. Rectangles are in device pixels.
struct MonitorDescription {
  std::string name;         // the output's name, such as "DP-1"
  ScreenRect bounds;        // the whole monitor
  ScreenRect workArea;      // without panels and docks; may be empty when unknown
  int scale = 1;            // device pixels per layout pixel
  bool primary = false;
  int refreshMilliHz = 0;   // 0 when the display server does not know
};

// Something that happened to a window, posted by the toolkit and taken out by the application.
struct NativeEvent {
  enum class Kind : std::uint8_t {
    closeRequested,   // the user asked to close the window; it stays open
    destroyed,        // the window is gone
    moved,            // the window's position on the screen changed
    resized,          // the picture area's size or the minimised state changed: width, height, minimised
    keyDown,          // key (a virtual-key code, VirtualKeys.h), repeat, system, control
    buttonDown,       // the left button went down over the picture: x, y
    buttonUp,         // the left button came up over the picture: x, y
    doubleClick,      // the left button's second press of a double click: x, y
    pointerMoved,     // the pointer moved over the picture
    monitorsChanged,  // monitors were added, removed, moved or changed their mode
    scaleChanged,     // the window's scale (its DPI) changed
    suspending,       // the computer is about to sleep (told to the window system, not to a window)
    resumed,          // the computer woke (likewise)
    menuRequested,    // a right click over the picture at x, y; with `keyboard`, the menu key or Shift+F10
    exposed,          // part of the picture was uncovered (a menu closed over it) and must be shown again
  };
  Kind kind = Kind::closeRequested;
  int key = 0;
  bool repeat = false;   // the key was already down: the keyboard's auto-repeat
  bool system = false;   // Alt was down, or the key is F10
  bool control = false;  // Ctrl was down
  bool minimised = false;
  bool keyboard = false;   // asked for from the keyboard, not at a point
  std::int32_t width = 0;  // picture area, device pixels
  std::int32_t height = 0;
  double x = 0;            // pointer in the picture area, device pixels
  double y = 0;
};

// Size of the window manager's frame round the picture area, device pixels on each side.
struct FrameInsets {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Whether the window still exists (the display server or the desktop may destroy it).
  virtual bool exists() const = 0;
  virtual void show() = 0;
  // Takes the window off the screen at once, without waiting for the next pump; `show` brings it back.
  virtual void hide() = 0;
  virtual void setTitle(const std::string& utf8) = 0;
  // The picture the desktop shows for the window (its task bar entry, its switcher); an empty one is ignored.
  virtual void setIcon(const PremultipliedPicture& picture) = 0;
  // The window's rectangle on the screen with its frame; empty when unknown.
  virtual ScreenRect frameRect() const = 0;
  // The picture area on the screen, device pixels; empty when unknown.
  virtual ScreenRect clientRect() const = 0;
  // Moves and sizes the window so that its frame fills `rect`.
  virtual void place(const ScreenRect& rect) = 0;
  // The picture area's size in device pixels.
  virtual std::int32_t clientWidth() const = 0;
  virtual std::int32_t clientHeight() const = 0;
  virtual bool minimised() const = 0;
  virtual bool maximised() const = 0;
  virtual void restore() = 0;
  // Full screen: without a frame, over the given monitor (an index into the system's monitor list) or, with
  // `allMonitors`, over every monitor. The caller still places the window over them.
  virtual void setFullscreen(bool on, int monitor, bool allMonitors) = 0;
  // The smallest picture area the user may drag the window to, in device pixels.
  virtual void setMinimumClientSize(std::int32_t width, std::int32_t height) = 0;
  virtual void setPointerHidden(bool hidden) = 0;
  // Whether the pointer rests over the picture and the window has the keyboard.
  virtual bool pointerOverPicture() const = 0;
  virtual bool focused() const = 0;
  // The device-pixel scale of the window now.
  virtual int scale() const = 0;
  // Takes every event posted since the last call, oldest first.
  virtual std::vector<NativeEvent> takeEvents() = 0;
  // A Vulkan surface over the picture area, or null with `why` set to a sentence for the user.
  virtual VkSurfaceKHR makeVulkanSurface(VkInstance instance, std::string& why) = 0;
  // The Vulkan instance extensions that surface needs.
  virtual std::vector<std::string> vulkanExtensions() const = 0;
  // A menu bar above the picture with these top-level captions, each menu filled by `filler` as it opens; the
  // picture area shrinks by the bar's height while it shows. Null when the window is gone.
  virtual std::unique_ptr<MenuBar> makeMenuBar(const std::vector<std::string>& titles, MenuFiller filler) = 0;
  virtual void destroy() = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Every monitor now, in the display server's order; nothing is cached.
  virtual std::vector<MonitorDescription> monitors() const = 0;
  // The index into monitors() of the monitor the window is on most; -1 without monitors.
  virtual int monitorOf(const NativeWindow& window) const = 0;
  // The frame the window manager puts round a normal window, as last seen; zero before any window was shown
  // and without a window manager.
  virtual FrameInsets frameInsets() const = 0;
  // A new hidden top-level window with the given title and X class name; null with `why` set when refused.
  virtual std::unique_ptr<NativeWindow> makeWindow(const std::string& title, const std::string& className,
                                                   std::string& why) = 0;
  // A new hidden overlay window over `owner`'s picture; null when the display refuses it.
  virtual std::unique_ptr<OverlayWindow> makeOverlay(NativeWindow& owner, OverlayRole role) = 0;
  // Runs every event the toolkit has waiting, without blocking.
  virtual void dispatchPending() = 0;
  // Takes the events of the whole computer (sleep and wake) posted since the last call, oldest first.
  virtual std::vector<NativeEvent> takeEvents() = 0;
  // Asks the desktop to keep the display on (no screen saver, no blanking) while `on`; quietly nothing
  // where the desktop offers no way.
  virtual void keepDisplayAwake(bool on) = 0;
  // Hands a web address to the desktop's browser, on behalf of `parent` (null for none); false with `why` set
  // to the desktop's reason when no browser takes it.
  virtual bool openAddress(const std::string& address, const NativeWindow* parent, std::string& why) = 0;
};

}  // namespace lum::os
