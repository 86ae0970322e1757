/*
 * Plays the window system and its windows in memory: the test sets the public fields, the code
 * under test calls the overrides, and the test reads back what was asked. A placing sets the frame
 * and queues moved and resized events on the window, which takeEvents hands over and empties. With
 * answersLate set, the placing waits in asked_ until that next take. Windows, menu bars and
 * overlays go to the caller, while the system and the window keep bare pointers to them for the
 * test.
 */
#include "os/ScriptedWindowSystem.h"

#include <algorithm>
#include <utility>

namespace lum::os {

void ScriptedWindow::place(const ScreenRect& rect) {
  // A destroyed window or an empty rectangle is ignored and is not counted in placeCount.
  if (!exists_ || rect.empty()) return;
  ++placeCount;
  if (answersLate) {
    // Only the latest rectangle is kept, so a second placing before the next pump replaces the
    // first unanswered one.
    asked_ = rect;
    return;
  }
  applyPlace(rect);
}

std::vector<NativeEvent> ScriptedWindow::takeEvents() {
  // The waiting placing is applied before the queue is taken, so its events come out in this same
  // batch; a window destroyed meanwhile drops it.
  if (asked_ && exists_) applyPlace(*std::exchange(asked_, std::nullopt));
  return std::exchange(pending_, {});
}

void ScriptedWindow::applyPlace(const ScreenRect& rect) {
  // Only the top-left corner counts, so a resize that keeps that corner posts no moved event.
  const bool moved = rect.left != frame.left || rect.top != frame.top;
  frame = rect;
  const FrameInsets d = isFullscreen ? FrameInsets{} : decoration_;
  // Computed in 64 bits and clamped at zero, so a frame narrower than its decoration gives width
  // 0. Example: a frame 100 wide with side insets of 8 and 8 gives 84.
  const auto width = static_cast<std::int32_t>(std::max<std::int64_t>(0, rect.width() - d.left - d.right));
  const auto height = static_cast<std::int32_t>(std::max<std::int64_t>(0, rect.height() - d.top - d.bottom));
  if (moved) post({.kind = NativeEvent::Kind::moved});
  // A pure move at the same size posts no resized event.
  if (width != clientWidth_ || height != clientHeight_) {
    clientWidth_ = width;
    clientHeight_ = height;
    NativeEvent resized{.kind = NativeEvent::Kind::resized};
    resized.width = width;
    resized.height = height;
    resized.minimised = isMinimised;
    post(resized);
  }
}

ScreenRect ScriptedWindow::clientRect() const {
  if (frame.empty()) return {};
  const FrameInsets d = isFullscreen ? FrameInsets{} : decoration_;
  // Built from the stored client size, so it matches the clamped size from the last applied
  // placing.
  return {frame.left + d.left, frame.top + d.top, frame.left + d.left + clientWidth_,
          frame.top + d.top + clientHeight_};
}

void ScriptedWindow::restore() {
  isMinimised = false;
  isMaximised = false;
}

void ScriptedWindow::setFullscreen(bool on, int monitor, bool allMonitors) {
  isFullscreen = on;
  // -1 marks no full-screen monitor; allMonitors counts only while full screen is on.
  fullscreenMonitor = on ? monitor : -1;
  fullscreenAllMonitors = on && allMonitors;
}

void ScriptedWindow::setMinimumClientSize(std::int32_t width, std::int32_t height) {
  minimumWidth = width;
  minimumHeight = height;
}

VkSurfaceKHR ScriptedWindow::makeVulkanSurface(VkInstance, std::string& why) {
  // Always fails, with the reason in `why`.
  why = "a scripted window has no surface to draw into.";
  return VK_NULL_HANDLE;
}

std::unique_ptr<MenuBar> ScriptedWindow::makeMenuBar(const std::vector<std::string>& titles, MenuFiller filler) {
  if (!exists_) return nullptr;
  ++menuBarsMade;
  auto made = std::make_unique<ScriptedMenuBar>();
  made->titles = titles;
  made->filler = std::move(filler);
  menuBar = made.get();
  return made;
}

void ScriptedWindow::destroy() {
  // A second destroy posts no second destroyed event.
  if (exists_) vanish();
}

void ScriptedWindow::vanish() {
  exists_ = false;
  post({.kind = NativeEvent::Kind::destroyed});
}

int ScriptedWindowSystem::monitorOf(const NativeWindow& window) const {
  if (monitorList.empty()) return -1;
  const ScreenRect frame = window.frameRect();
  // Starts at 0, so a frame that overlaps no monitor, or only touches one at an edge, gets the
  // first monitor.
  int best = 0;
  std::int64_t bestArea = 0;
  for (std::size_t i = 0; i < monitorList.size(); ++i) {
    const ScreenRect& b = monitorList[i].bounds;
    // Negative or zero when the rectangles miss each other. Example: a monitor spanning 0 to 1920
    // and a frame spanning 1800 to 2600 give 120.
    const std::int64_t w = std::int64_t{std::min(b.right, frame.right)} - std::max(b.left, frame.left);
    const std::int64_t h = std::int64_t{std::min(b.bottom, frame.bottom)} - std::max(b.top, frame.top);
    // A strict comparison, so the earlier monitor wins a tie.
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::unique_ptr<NativeWindow> ScriptedWindowSystem::makeWindow(const std::string& title,
                                                               const std::string& className, std::string& why) {
  if (refuseWindows) {
    why = "the scripted display refused the window.";
    return nullptr;
  }
  auto window = std::make_unique<ScriptedWindow>(decoration);
  window->title = title;
  lastClassName = className;
  lastWindow = window.get();
  return window;
}

std::unique_ptr<OverlayWindow> ScriptedWindowSystem::makeOverlay(NativeWindow&, OverlayRole role) {
  if (refuseOverlays) return nullptr;
  auto made = std::make_unique<ScriptedOverlayWindow>(role);
  overlays.push_back(made.get());
  return made;
}

bool ScriptedWindowSystem::openAddress(const std::string& address, const NativeWindow* parent, std::string& why) {
  // Any non-empty refusal refuses, and the address is not recorded.
  if (!browserRefusal.empty()) {
    why = browserRefusal;
    return false;
  }
  openedAddresses.emplace_back(address, parent);
  return true;
}

}  // namespace lum::os
