#pragma once
// An in-memory desktop for tests of the live wallpaper: the test sets the windows on the screen and which of
// them exist, and reads back what was asked of the display server.
#include <set>

#include "os/DesktopWindows.h"

namespace lum::os {

class ScriptedDesktopWindows final : public DesktopWindows {
 public:
  DesktopTree tree() const override { return desktop; }
  std::uint64_t windowId(const NativeWindow& window) const override { return window.exists() ? ourId : 0; }
  bool exists(std::uint64_t id) const override { return id != 0 && alive.count(id) != 0; }
  std::uint64_t windowManager() const override { return desktop.windowManager; }
  bool visible(const NativeWindow& window) const override;
  void setVisible(NativeWindow& window, bool shown) override;
  bool enterDesktop(NativeWindow& window, std::uint64_t above, std::string& why) override;
  void leaveDesktop(NativeWindow& window, bool fullscreen) override;
  void redraw(std::uint64_t id) override;
  void hideNow(std::uint64_t id) override { hidden.push_back(id); }

  // Adds a top-level window to the top of the stack and to the windows that exist.
  void add(const DesktopWindow& window);
  // Takes a window off the screen and out of existence.
  void remove(std::uint64_t id);

  DesktopTree desktop;
  std::set<std::uint64_t> alive;
  std::uint64_t ourId = 7;
  std::string refusal;  // when not empty, enterDesktop refuses with it
  int entered = 0;
  std::uint64_t enteredAbove = 0;
  int left = 0;
  bool leftFullscreen = false;
  bool inDesktop = false;
  std::vector<std::uint64_t> redrawn;
  std::vector<std::uint64_t> hidden;
};

}  // namespace lum::os
