// The live wallpaper for real on the X display the tests run under (Xvfb, no window manager): the program's
// GTK window typed as a desktop window below every other window, right under a desktop program's window when
// there is one, waiting out of sight when that window goes and coming back under the next; the window in front
// read from the published properties; and the marker repair against the real display. Other programs' windows
// are made here through a connection of the test's own. Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "os/ProcessImage.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "win/BackdropMarker.h"
#include "win/DesktopVisibility.h"
#include "win/Wallpaper.h"

// Xlib's names would clash with the program's own, so it comes after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lum::win {
namespace {

// A top-level window of another program, typed as asked, covering `rect`.
class ForeignWindow {
 public:
  // The window is made through a display connection of its own, so it belongs to another client
  // than the program. Its type is a single 32-bit atom, and its class hint is "foreign" with the
  // given class. It is mapped raised and synced before the constructor returns.
  ForeignWindow(const char* type, const Rect& rect, const char* className = "Foreign")
      : display_(XOpenDisplay(nullptr)) {
    const Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                                  static_cast<unsigned>(rect.height()), 0, 0, 0x336699);
    Atom typeAtom = XInternAtom(display_, type, False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&typeAtom), 1);
    std::string name = "foreign";
    std::string klass = className;
    // XClassHint takes non-const char pointers, hence the local strings.
    XClassHint hint{name.data(), klass.data()};
    XSetClassHint(display_, window_, &hint);
    XMapRaised(display_, window_);
    // The sync makes the server hold the window before the program's own connection queries the
    // tree.
    XSync(display_, False);
  }
  // destroy() first, because the test may already have destroyed the window.
  ~ForeignWindow() {
    destroy();
    XCloseDisplay(display_);
  }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

  std::uint64_t id() const { return window_; }
  void destroy() {
    // Setting window_ to None makes later calls, including the destructor's, do nothing.
    if (window_ == None) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    window_ = None;
  }
  void setState(const char* state) {
    // The property is replaced with this one atom, so any earlier state is dropped.
    Atom atom = XInternAtom(display_, state, False);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&atom), 1);
    XSync(display_, False);
  }
  // Publishes this window as the active one, as a window manager would; 0 takes the property away.
  void publishActive(bool on) {
    const Window root = DefaultRootWindow(display_);
    const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    if (on) {
      // The id is copied to a local so that XChangeProperty has an address to read from.
      Window named = window_;
      XChangeProperty(display_, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&named),
                      1);
    } else {
      XDeleteProperty(display_, root, active);
    }
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_ = None;
};

class RealWallpaper : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test is skipped when DISPLAY is unset or empty.
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    std::string why;
    // The process id in the title keeps windows from concurrent runs apart.
    window = Win32Window::create({"Sonorelume wallpaper " + std::to_string(::getpid()), {}}, why);
    ASSERT_NE(window, nullptr) << why;
    desktop = os::makeX11DesktopWindows();
    ASSERT_NE(desktop, nullptr);
    wallpaper = std::make_unique<Wallpaper>(*window, *desktop);
    // Later checks need our window already among the viewable ones.
    ASSERT_TRUE(pumpUntil([&] { return stackPlace() >= 0; })) << "the window never showed";
  }
  void TearDown() override {
    // The Wallpaper was built over *window and *desktop, so it goes first.
    wallpaper.reset();
    window.reset();
  }

  // Each round of at most the given seconds (5 by default, about 250 rounds of 20 ms) lets the
  // wallpaper check the desktop and pumps the window's events. It returns true as soon as done()
  // holds and false on timeout. desktopLost is ORed into seen, so a loss reported in any round
  // survives later rounds.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      wallpaper->watchDesktop();
      const WindowEvents events = window->pump();
      seen.desktopLost |= events.desktopLost;
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::vector<os::DesktopWindow> viewable() const {
    std::vector<os::DesktopWindow> shown = desktop->tree().windows;
    std::erase_if(shown, [](const os::DesktopWindow& w) { return !w.viewable; });
    return shown;
  }
  // Our window's place among the viewable windows, 0 at the top; -1 while it is not viewable.
  int stackPlace() const {
    // A window may be listed under its frame with ours as its client, so both the client and the
    // id are matched.
    const std::uint64_t ours = desktop->windowId(*window->window);
    const std::vector<os::DesktopWindow> shown = viewable();
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [&](const os::DesktopWindow& w) { return w.client == ours || w.id == ours; });
    return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
  }
  int placeOf(std::uint64_t id) const {
    const std::vector<os::DesktopWindow> shown = viewable();
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [&](const os::DesktopWindow& w) { return w.id == id || w.client == id; });
    return at == shown.end() ? -1 : static_cast<int>(at - shown.begin());
  }
  // This is the last index of the viewable windows, or -1 when none is viewable.
  int lowestPlace() const { return static_cast<int>(viewable().size()) - 1; }
  std::string typeOfOurs() const {
    // stderr is discarded, so a failing xprop gives an empty string and every find on it fails.
    return testing::commandOutput("xprop -id " + std::to_string(desktop->windowId(*window->window)) +
                                  " _NET_WM_WINDOW_TYPE 2>/dev/null");
  }
  // Only the first monitor's bounds are used.
  Rect screen() const { return window->system->monitors().at(0).bounds; }

  std::unique_ptr<Win32Window> window;
  std::unique_ptr<os::DesktopWindows> desktop;
  std::unique_ptr<Wallpaper> wallpaper;
  // This gathers the flags seen across pumps, which readers of a single pump's events would miss.
  WindowEvents seen;
  std::string why;
};

TEST_F(RealWallpaper, LiesBelowEveryWindowAsADesktopWindowAndComesBack) {
  ForeignWindow other("_NET_WM_WINDOW_TYPE_NORMAL", {100, 100, 500, 400});
  ASSERT_TRUE(pumpUntil([&] { return placeOf(other.id()) >= 0; }));
  // With no desktop-typed window, turning on must give behindIcons with the root as host, a
  // DESKTOP type, and the lowest place covering the whole screen.
  ASSERT_TRUE(wallpaper->setLiveWallpaper(true, why, 0)) << why;
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::behindIcons);
  EXPECT_EQ(window->desktopHost, desktop->tree().root);
  EXPECT_NE(typeOfOurs().find("_NET_WM_WINDOW_TYPE_DESKTOP"), std::string::npos) << typeOfOurs();
  EXPECT_TRUE(pumpUntil([&] { return stackPlace() == lowestPlace() && window->window->frameRect() == screen(); }))
      << "place " << stackPlace() << " of " << lowestPlace();
  EXPECT_LT(placeOf(other.id()), stackPlace());

  // Turning off must restore the NORMAL type and put ours above the other window again, not full
  // screen.
  ASSERT_TRUE(wallpaper->setLiveWallpaper(false, why, 0)) << why;
  EXPECT_NE(typeOfOurs().find("_NET_WM_WINDOW_TYPE_NORMAL"), std::string::npos) << typeOfOurs();
  EXPECT_TRUE(pumpUntil([&] { return stackPlace() >= 0 && stackPlace() < placeOf(other.id()); }))
      << "raised above the others again";
  EXPECT_FALSE(window->fullscreen);
}

TEST_F(RealWallpaper, GoesRightUnderADesktopProgramAndWaitsWhileItIsGone) {
  ForeignWindow icons("_NET_WM_WINDOW_TYPE_DESKTOP", screen());
  ForeignWindow other("_NET_WM_WINDOW_TYPE_NORMAL", {100, 100, 500, 400});
  ASSERT_TRUE(pumpUntil([&] { return placeOf(icons.id()) >= 0 && placeOf(other.id()) >= 0; }));
  // A DESKTOP-typed foreign window becomes the host, and ours must sit exactly one place under it.
  ASSERT_TRUE(wallpaper->setLiveWallpaper(true, why, 0)) << why;
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::belowIcons);
  EXPECT_EQ(window->desktopHost, icons.id());
  EXPECT_TRUE(pumpUntil([&] { return stackPlace() == placeOf(icons.id()) + 1; }))
      << "ours " << stackPlace() << ", the icons' " << placeOf(icons.id());

  // Losing the desktop window must be reported as desktopLost, and our window must leave the
  // viewable list.
  icons.destroy();
  EXPECT_TRUE(pumpUntil([&] { return seen.desktopLost && stackPlace() < 0; })) << "hidden while waiting";
  EXPECT_TRUE(wallpaper->outOfSight());
  // The search fails with a reason while no window matches the kind that was found before.
  EXPECT_FALSE(wallpaper->lookForDesktop(why));
  EXPECT_EQ(why, "the desktop is not yet as it was (found the window behind the desktop's icons)");

  ForeignWindow again("_NET_WM_WINDOW_TYPE_DESKTOP", screen());
  ASSERT_TRUE(pumpUntil([&] { return placeOf(again.id()) >= 0; }));
  // A new desktop window lets the search succeed, and ours returns directly under it.
  ASSERT_TRUE(wallpaper->lookForDesktop(why)) << why;
  EXPECT_TRUE(pumpUntil([&] { return stackPlace() >= 0 && stackPlace() == placeOf(again.id()) + 1; }))
      << "ours " << stackPlace() << ", the icons' " << placeOf(again.id());
  ASSERT_TRUE(wallpaper->setLiveWallpaper(false, why, 0)) << why;
}

TEST_F(RealWallpaper, ReadsTheFullScreenWindowInFrontFromThePublishedProperties) {
  ForeignWindow player("_NET_WM_WINDOW_TYPE_NORMAL", screen(), "Player");
  // With no _NET_ACTIVE_WINDOW published, no window counts as in front, even a screen-sized one.
  EXPECT_FALSE(fullScreenInFront(desktop->tree()).inFront) << "no window manager publishes one";
  player.publishActive(true);
  EXPECT_FALSE(fullScreenInFront(desktop->tree()).inFront);
  // An active window that is not full screen is still named by its class, but it is not reported
  // as in front.
  EXPECT_EQ(fullScreenInFront(desktop->tree()).what, "Player");
  player.setState("_NET_WM_STATE_FULLSCREEN");
  // The state is read before the active property is withdrawn, because the check reads the
  // properties at call time.
  const FullScreenState state = fullScreenInFront(desktop->tree());
  player.publishActive(false);
  EXPECT_TRUE(state.inFront);
  EXPECT_EQ(state.notification, 2);
}

TEST_F(RealWallpaper, TheRepairRepaintsTheRealDesktopAndDeletesTheMarker) {
  testing::TempFolder temp;
  // The marker file must exist before the repair. recoverBackdrop against the real display must
  // then succeed and remove it.
  markBackdrop(temp.path(), true);
  ASSERT_TRUE(testing::exists(backdropMarkerPath(temp.path())));
  EXPECT_TRUE(recoverBackdrop(temp.path(), *desktop)) << "this test is no running copy of the program";
  EXPECT_FALSE(testing::exists(backdropMarkerPath(temp.path())));
}

}  // namespace
}  // namespace lum::win
