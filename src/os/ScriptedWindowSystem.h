#pragma once
// An in-memory window system for tests of the window logic: the test sets the monitors and the window
// manager's frame, posts the events a user or the display server would cause, and reads back where the
// window was placed and what was asked of it.
#include <optional>
#include <utility>

#include "os/NativeWindow.h"
#include "os/ScriptedOverlayWindow.h"

namespace lum::os {

// A menu bar for tests: the test opens a menu through `filler` and posts choices into `chosen`.
class ScriptedMenuBar final : public MenuBar {
 public:
  void setVisible(bool on) override { visible = on; }
  std::vector<std::uint32_t> takeChosen() override { return std::exchange(chosen, {}); }

  std::vector<std::string> titles;
  MenuFiller filler;
  bool visible = true;
  std::vector<std::uint32_t> chosen;
};

class ScriptedWindow final : public NativeWindow {
 public:
  explicit ScriptedWindow(const FrameInsets& decoration) : decoration_(decoration) {}

  bool exists() const override { return exists_; }
  void show() override { shown = true; }
  void hide() override { shown = false; }
  void setTitle(const std::string& utf8) override { title = utf8; }
  void setIcon(const PremultipliedPicture& picture) override { icon = picture; }
  ScreenRect frameRect() const override { return frame; }
  // The frame less the decoration (none in full screen).
  ScreenRect clientRect() const override;
  // Takes the rectangle as given and reports the move and the new picture area, as a display server would.
  void place(const ScreenRect& rect) override;
  std::int32_t clientWidth() const override { return clientWidth_; }
  std::int32_t clientHeight() const override { return clientHeight_; }
  bool minimised() const override { return isMinimised; }
  bool maximised() const override { return isMaximised; }
  void restore() override;
  void setFullscreen(bool on, int monitor, bool allMonitors) override;
  void setMinimumClientSize(std::int32_t width, std::int32_t height) override;
  void setPointerHidden(bool hidden) override { pointerHidden = hidden; }
  bool pointerOverPicture() const override { return pointerOver; }
  bool focused() const override { return hasFocus; }
  int scale() const override { return windowScale; }
  // A placing answered late is done first, with its events.
  std::vector<NativeEvent> takeEvents() override;
  VkSurfaceKHR makeVulkanSurface(VkInstance, std::string& why) override;
  std::vector<std::string> vulkanExtensions() const override { return {"VK_KHR_surface"}; }
  void destroy() override;
  // Kept in `menuBar` as well, for the test to read.
  std::unique_ptr<MenuBar> makeMenuBar(const std::vector<std::string>& titles, MenuFiller filler) override;

  // Queues an event for the next pump.
  void post(const NativeEvent& event) { pending_.push_back(event); }
  // The display server destroys the window.
  void vanish();

  std::string title;
  PremultipliedPicture icon;
  ScreenRect frame;
  // While set, a placing is done only when the window's events are next taken (the next pump), as a display
  // server answers: until then `frame` is the old one.
  bool answersLate = false;
  bool shown = false;
  bool isMinimised = false;
  bool isMaximised = false;
  bool isFullscreen = false;
  bool fullscreenAllMonitors = false;
  int fullscreenMonitor = -1;
  int placeCount = 0;
  bool pointerHidden = false;
  bool pointerOver = true;
  bool hasFocus = true;
  int windowScale = 1;
  std::int32_t minimumWidth = 0;
  std::int32_t minimumHeight = 0;
  ScriptedMenuBar* menuBar = nullptr;  // the bar made last; owned by whoever asked for it
  int menuBarsMade = 0;

 private:
  void applyPlace(const ScreenRect& rect);

  FrameInsets decoration_;
  std::optional<ScreenRect> asked_;  // the placing not yet answered
  std::vector<NativeEvent> pending_;
  std::int32_t clientWidth_ = 0;
  std::int32_t clientHeight_ = 0;
  bool exists_ = true;
};

class ScriptedWindowSystem final : public WindowSystem {
 public:
  std::vector<MonitorDescription> monitors() const override { return monitorList; }
  // The monitor the window's frame overlaps most; the first one when it overlaps none.
  int monitorOf(const NativeWindow& window) const override;
  FrameInsets frameInsets() const override { return decoration; }
  std::unique_ptr<NativeWindow> makeWindow(const std::string& title, const std::string& className,
                                           std::string& why) override;
  // Kept in `overlays` as well, for the test to read; null while `refuseOverlays`.
  std::unique_ptr<OverlayWindow> makeOverlay(NativeWindow& owner, OverlayRole role) override;
  void dispatchPending() override { ++dispatches; }
  void keepDisplayAwake(bool on) override { displayKeptAwake = on; }
  // Records the address and its parent; refuses with `browserRefusal` when that is not empty.
  bool openAddress(const std::string& address, const NativeWindow* parent, std::string& why) override;
  std::vector<NativeEvent> takeEvents() override { return std::exchange(pending, {}); }

  std::vector<MonitorDescription> monitorList;
  FrameInsets decoration;
  bool refuseWindows = false;
  bool refuseOverlays = false;
  // Every overlay made, in order; owned by whoever asked for it.
  std::vector<ScriptedOverlayWindow*> overlays;
  int dispatches = 0;
  bool displayKeptAwake = false;
  std::vector<NativeEvent> pending;  // events of the whole computer for the next pump
  // The addresses handed to the browser, in order, with the window each was opened for.
  std::vector<std::pair<std::string, const NativeWindow*>> openedAddresses;
  std::string browserRefusal;
  std::string lastClassName;
  // The window made last; owned by whoever asked for it.
  ScriptedWindow* lastWindow = nullptr;
};

}  // namespace lum::os
