/*
 * Holds the window to hide and the desktop that hides it in process-wide atomics: arming swaps a
 * window in, and the terminate handler swaps it back out to 0 before hiding it.
 */
#include "win/WallpaperCrashGuard.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace lum::win {
namespace {

std::atomic<std::uint64_t> crashWindow{0};
std::atomic<os::DesktopWindows*> crashDesktop{nullptr};
std::terminate_handler previousHandler = nullptr;
std::atomic<bool> handlerInstalled{false};

}  // namespace

std::uint64_t armCrashGuard(os::DesktopWindows* desktop, std::uint64_t window) {
  // A null desktop keeps the one stored before.
  if (desktop != nullptr) crashDesktop.store(desktop);
  const std::uint64_t before = crashWindow.exchange(window);
  if (!handlerInstalled.exchange(true)) previousHandler = std::set_terminate(hideOnCrash);
  return before;
}

void hideOnCrash() {
  const std::uint64_t window = crashWindow.exchange(0);
  os::DesktopWindows* desktop = crashDesktop.load();
  if (window != 0 && desktop != nullptr) desktop->hideNow(window);
  if (previousHandler != nullptr) previousHandler();
  std::abort();
}

}  // namespace lum::win
