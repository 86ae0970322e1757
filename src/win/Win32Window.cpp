/*
 * Makes, measures and tears down the program's picture window over a WindowSystem. The first
 * create makes the GTK system and hands it to the second, which places, shows and sizes the window
 * from the saved placement; the first then adds popup menus, a controls-desk maker and the tray.
 * The other methods ask `system` and the native `window` when called. destroy lets go of
 * keepAwake, the controls, tray and overlays before the native window, then empties the state.
 */
#include "win/Win32Window.h"

#include <algorithm>

#include "os/GtkControlsDesk.h"
#include "os/GtkPopupMenus.h"
#include "os/GtkTrayIcon.h"
#include "os/GtkWindowSystem.h"
#include "os/Log.h"

namespace lum::win {
namespace {

constexpr char windowClass[] = "SonorelumeWindow";
// pixelSize caps each side here: a client 20000 pixels wide reports 16384.
constexpr std::int64_t largestSide = 16384;

}  // namespace

std::unique_ptr<Win32Window> Win32Window::create(const WindowStart& start, std::string& why) {
  std::unique_ptr<os::WindowSystem> system = os::makeGtkWindowSystem(why);
  if (system == nullptr) return nullptr;
  std::unique_ptr<Win32Window> made = create(std::move(system), start, why);
  if (made == nullptr) return nullptr;
  made->popupMenus = os::makeGtkPopupMenus();
  // The desk is made only when the maker is called; a refusal is logged and the null desk
  // returned.
  made->makeControlsDesk = [] {
    std::string refusal;
    std::unique_ptr<os::ControlsDesk> desk = os::makeGtkControlsDesk(refusal);
    if (desk == nullptr) logErr("backdrop: the Live Wallpaper controls cannot be shown: %s\n", refusal.c_str());
    return desk;
  };
  // The maker reads the logo fields through the window pointer when it runs, not when it is made.
  made->tray = std::make_unique<TrayWindow>([window = made.get()] {
    return os::makeGtkTrayIcon(trayTip, {window->logoPixels, window->logoWidth, window->logoHeight});
  });
  return made;
}

std::unique_ptr<Win32Window> Win32Window::create(std::unique_ptr<os::WindowSystem> system,
                                                 const WindowStart& start, std::string& why) {
  std::unique_ptr<Win32Window> made(new Win32Window);
  made->system = std::move(system);
  const std::vector<MonitorInfo> monitors = made->listMonitors();
  // The start rectangle is worked out before the native window exists, from the placement, the
  // monitors and the frame insets.
  const StartPlace place = startRect(start.placement, monitors, made->frameInsets());
  if (place.monitor >= 0) {
    made->restoredRect = place.rect;
    made->restoredDpi = monitors[static_cast<std::size_t>(place.monitor)].dpi;
  }
  std::string refusal;
  made->window = made->system->makeWindow(start.title, windowClass, refusal);
  if (made->window == nullptr) {
    // Returning null frees the partly made window, whose destructor runs destroy over the state
    // set so far.
    why = "the display would not make the program's window (" + refusal +
          ").  Restart the computer, then start the program again.";
    return nullptr;
  }
  made->title = start.title;
  made->makeOverlayWindows();
  // With no monitor known the display server chooses where the window opens.
  made->window->place(made->restoredRect);
  made->applyMinimumSize();
  made->window->show();
  made->span = start.placement.span;
  made->repeat = start.placement.repeat;
  if (start.placement.fullscreen) {
    made->monitorName = start.placement.monitor;
    // preferNamedMonitor is raised only around this call, so only the start's full screen looks
    // for the saved monitor name first.
    made->preferNamedMonitor = true;
    made->setFullscreen(true);
    made->preferNamedMonitor = false;
  }
  // A negative client size counts as 0, which makes pixelSize report no size.
  made->clientWidth = std::max(0, made->window->clientWidth());
  made->clientHeight = std::max(0, made->window->clientHeight());
  made->monitor = made->monitorUnderWindow();
  made->keepAwake(true);
  return made;
}

Win32Window::~Win32Window() { destroy(); }

void Win32Window::destroy() {
  // keepAwake goes first, while `system` is still there; the native window goes only after
  // everything made over it.
  keepAwake(false);
  liveWallpaper = false;
  controller.reset();
  if (tray != nullptr) tray->setTrayIcon(false);
  for (OverlayText* overlay : {&notice, &rateBox, &cornerNote}) overlay->window.reset();
  captionLogoWindow.reset();
  captionNameWindow.reset();
  curtainWindow.reset();
  // A fresh menu bar with no model replaces the old; its maker makes nothing without `window`.
  menuBar = MenuBar(barMaker());
  if (window != nullptr) {
    window->destroy();
    window.reset();
  }
  endingCallback = nullptr;
  menuModel = nullptr;
  // The overlay records are emptied after their windows were reset, so painting starts over.
  for (OverlayText* overlay : {&notice, &rateBox, &cornerNote}) *overlay = {};
  for (std::string* text : {&curtainTitle, &curtainText, &captionName, &logoDrawnKey, &nameDrawnKey}) text->clear();
  logoPixels.clear();
  title.clear();
  monitorName.clear();
  monitor.clear();
}

std::vector<MonitorInfo> Win32Window::listMonitors() const { return monitorInfos(system->monitors()); }

std::string Win32Window::monitorUnderWindow() const {
  if (window == nullptr) return {};
  const std::vector<os::MonitorDescription> monitors = system->monitors();
  const int under = system->monitorOf(*window);
  if (under < 0 || static_cast<std::size_t>(under) >= monitors.size()) return {};
  return monitors[static_cast<std::size_t>(under)].name;
}

FrameInsets Win32Window::frameInsets() const { return system->frameInsets(); }

std::uint32_t Win32Window::windowDpi() const {
  // 96 times the window's integer scale, at least 96: scale 2 gives 192, a scale of 0 gives 96.
  return window != nullptr ? static_cast<std::uint32_t>(96 * std::max(1, window->scale())) : 96;
}

// The picture may not be dragged smaller than 480 × 270 at 96 DPI, scaled to the window's DPI now.
void Win32Window::applyMinimumSize() {
  if (window == nullptr) return;
  const std::uint32_t dpi = windowDpi();
  window->setMinimumClientSize(static_cast<std::int32_t>(scaleFrom96(480, dpi)),
                               static_cast<std::int32_t>(scaleFrom96(270, dpi)));
}

void Win32Window::keepAwake(bool awake) {
  // Only a change reaches the system, so calling it twice with one value toggles the display once.
  if (awake == keepingAwake || system == nullptr) return;
  keepingAwake = awake;
  system->keepDisplayAwake(awake);
}

std::vector<std::string> Win32Window::instanceExtensions() const {
  return window != nullptr ? window->vulkanExtensions() : std::vector<std::string>{};
}

VkSurfaceKHR Win32Window::makeSurface(VkInstance instance, std::string& why) {
  if (window == nullptr) {
    why = "the program's window is gone, so there is nothing to show a picture in.  This is a fault in the "
          "program.";
    return VK_NULL_HANDLE;
  }
  return window->makeVulkanSurface(instance, why);
}

PixelSize Win32Window::pixelSize() const {
  // A minimised window or any side at or below 0 reports an empty size.
  if (clientWidth <= 0 || clientHeight <= 0 || minimised) return {};
  return {static_cast<std::uint32_t>(std::min<std::int64_t>(clientWidth, largestSide)),
          static_cast<std::uint32_t>(std::min<std::int64_t>(clientHeight, largestSide))};
}

std::string Win32Window::describe() const {
  const std::vector<MonitorInfo> monitors = listMonitors();
  // Without a window or a known monitor it reports no monitor at 96 DPI.
  const int under = window != nullptr ? system->monitorOf(*window) : -1;
  const bool known = under >= 0 && static_cast<std::size_t>(under) < monitors.size();
  const std::string name = known ? monitors[static_cast<std::size_t>(under)].name : std::string("no monitor");
  const std::uint32_t dpi = known ? monitors[static_cast<std::size_t>(under)].dpi : 96;
  return "an X11 window on " + name + " at " + std::to_string(dpi) + " DPI" + (fullscreen ? ", full screen" : "");
}

// The rectangle is taken while the window still stands in its frame: the settings keep that one.
void Win32Window::hide() {
  if (window == nullptr) return;
  rememberRect();
  // `hidden` is set before the overlays are laid, so the overlays are laid for a hidden window.
  hidden = true;
  layOverlays();
  window->hide();
}

void Win32Window::setTitle(const std::string& text) {
  title = text;
  if (window != nullptr) window->setTitle(text);
}

std::vector<MonitorInfo> Win32Window::monitorsUnder() const {
  if (window == nullptr) return {};
  const Rect frame = window->frameRect();
  if (frame.empty()) return {};
  std::vector<MonitorInfo> under;
  for (const MonitorInfo& m : listMonitors()) {
    // Any shared area counts, so a window straddling two monitors lists both, in the system's
    // order.
    if (!intersection(m.bounds, frame).empty()) under.push_back(m);
  }
  return under;
}

}  // namespace lum::win
