/*
 * Test double for the desktop's windows. Visibility lives on the scripted window itself. Entering
 * and leaving the desktop only count the calls and record their arguments. The stack and the set
 * of windows that exist change only through add and remove.
 */
#include "os/ScriptedDesktopWindows.h"

#include <algorithm>

#include "os/ScriptedWindowSystem.h"

namespace lum::os {

// The scripted window's own shown flag stands for the display server's map state.
bool ScriptedDesktopWindows::visible(const NativeWindow& window) const {
  // A window of any other type reads as not visible, and setVisible ignores it.
  const auto* scripted = dynamic_cast<const ScriptedWindow*>(&window);
  return scripted != nullptr && scripted->shown;
}

void ScriptedDesktopWindows::setVisible(NativeWindow& window, bool shown) {
  if (auto* scripted = dynamic_cast<ScriptedWindow*>(&window)) scripted->shown = shown;
}

// A non-empty refusal fails every attempt without counting it or changing inDesktop.
bool ScriptedDesktopWindows::enterDesktop(NativeWindow&, std::uint64_t above, std::string& why) {
  if (!refusal.empty()) {
    why = refusal;
    return false;
  }
  ++entered;
  enteredAbove = above;
  inDesktop = true;
  return true;
}

void ScriptedDesktopWindows::leaveDesktop(NativeWindow&, bool fullscreen) {
  ++left;
  leftFullscreen = fullscreen;
  inDesktop = false;
}

// Redraws of ids that do not exist are not recorded.
void ScriptedDesktopWindows::redraw(std::uint64_t id) {
  if (exists(id)) redrawn.push_back(id);
}

// The front of the list is the top of the stack.
void ScriptedDesktopWindows::add(const DesktopWindow& window) {
  desktop.windows.insert(desktop.windows.begin(), window);
  alive.insert(window.id);
}

void ScriptedDesktopWindows::remove(std::uint64_t id) {
  std::erase_if(desktop.windows, [id](const DesktopWindow& w) { return w.id == id; });
  alive.erase(id);
}

}  // namespace lum::os
