// The live wallpaper's three states over a scripted window system and a scripted desktop: going onto the
// desktop and back, refusals that leave no trace, a desktop that goes away and comes back, a window manager
// that restarts, monitors that change, and the window made again after it was destroyed.
#include "win/Wallpaper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

#include "os/ScriptedDesktopWindows.h"
#include "os/ScriptedWindowSystem.h"
#include "testing/ScriptedDesktop.h"
#include "win/RectPrinting.h"
#include "win/WallpaperCrashGuard.h"

namespace lum::win {
namespace {

// The frame adds 8 + 8 = 16 pixels to the width and 51 + 8 = 59 to the height, so a 1280 x 720
// picture opens in a 1296 x 779 frame.
constexpr os::FrameInsets framed{8, 51, 8, 8};
// Ids given to the scripted desktop in SetUp: the root, and the window holding the icons that the
// picture goes right under.
constexpr std::uint64_t rootWindow = 1;
constexpr std::uint64_t iconsWindow = 20;
const Rect leftBounds{0, 0, 1920, 1080};
const Rect rightBounds{1920, 0, 3200, 1024};
// Where the window opens with no saved place: the 1296 x 779 frame centred in the left monitor's
// 1920 x 1040 work area. That is (1920 - 1296) / 2 = 312 across and (1040 - 779) / 2 = 130 down,
// the half pixel dropped, given as left, top, right, bottom.
const Rect centredLeft{312, 130, 1608, 909};

using testing::desktopWindow;

// The left monitor's work area loses its bottom 40 pixels to a panel; the right one has none, so
// its work area is its bounds. The last field is the refresh rate in thousandths of a hertz.
std::vector<os::MonitorDescription> twoMonitors() {
  return {{"DP-1", leftBounds, {0, 0, 1920, 1040}, 1, true, 60000},
          {"HDMI-1", rightBounds, rightBounds, 1, false, 75000}};
}

class WallpaperTest : public ::testing::Test {
 protected:
  // Every test starts with a desktop holding a root and an icons window, so turning on finds the
  // icons window unless the test removes it first.
  void SetUp() override {
    testing::scriptIconsDesktop(desktop, rootWindow, iconsWindow);
  }

  // Builds the window over a fresh scripted window system and wraps it in a wallpaper whose hooks
  // only record into the fields below. The system is handed over to the window, so a raw pointer
  // to it is taken before the move; that pointer stays good while the window lives. The closing
  // pump takes in what creating the window posted, so a later pump reports only what the test
  // itself did.
  void make(const WindowPlacement& placement = {}, std::vector<os::MonitorDescription> monitors = twoMonitors()) {
    auto scripted = std::make_unique<os::ScriptedWindowSystem>();
    scripted->monitorList = std::move(monitors);
    scripted->decoration = framed;
    system = scripted.get();
    std::string why;
    window = Win32Window::create(std::move(scripted), {"Sonorelume", placement}, why);
    // ASSERT works here since make returns nothing; on a refusal the test stops and shows the
    // system's reason.
    ASSERT_NE(window, nullptr) << why;
    native = system->lastWindow;
    WallpaperHooks hooks;
    hooks.layOutOverlays = [this] { ++layouts; };
    hooks.setTrayIcon = [this](bool on) { trayIcon = on; };
    hooks.showController = [this] { controller = true; };
    hooks.closeController = [this] { controller = false; };
    hooks.windowRemade = [this] { ++remadeWindows; };
    wallpaper = std::make_unique<Wallpaper>(*window, desktop, hooks);
    window->pump();
  }

  // Clears why first, so a test reads only the message of this call. Mode 0 is the ordinary mode;
  // Wallpaper::endingMode is the one used when the program ends.
  bool turn(bool on, int mode = 0) {
    why.clear();
    return wallpaper->setLiveWallpaper(on, why, mode);
  }

  os::ScriptedDesktopWindows desktop;
  os::ScriptedWindowSystem* system = nullptr;
  os::ScriptedWindow* native = nullptr;
  std::unique_ptr<Win32Window> window;
  std::unique_ptr<Wallpaper> wallpaper;
  std::string why;
  int layouts = 0;
  bool trayIcon = false;
  bool controller = false;
  int remadeWindows = 0;
};

TEST_F(WallpaperTest, GoesBelowTheIconsWindowAndComesBackAsTheWindowItWas) {
  make();
  ASSERT_EQ(native->frame, centredLeft);
  ASSERT_TRUE(turn(true)) << why;
  EXPECT_EQ(window->desktopHost, iconsWindow);
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::belowIcons);
  EXPECT_TRUE(wallpaper->behindIcons());
  EXPECT_EQ(desktop.enteredAbove, iconsWindow) << "right under the window holding the icons";
  EXPECT_TRUE(window->fullscreen);
  EXPECT_EQ(native->frame, leftBounds) << "the monitor the window was on, its panels covered";
  EXPECT_TRUE(trayIcon);
  EXPECT_TRUE(controller);
  // The overlays are laid out once, on going onto the desktop.
  EXPECT_EQ(layouts, 1);
  EXPECT_FALSE(window->keepingAwake) << "a live wallpaper never keeps the display on";
  EXPECT_EQ(armCrashGuard(&desktop, desktop.ourId), desktop.ourId) << "the crash guard names the window";
  // Going full screen on the desktop both resizes the window and moves it onto a monitor's bounds,
  // so the next pump reports both.
  const WindowEvents events = window->pump();
  EXPECT_TRUE(events.resized);
  EXPECT_TRUE(events.monitorChanged);

  ASSERT_TRUE(turn(false)) << why;
  EXPECT_FALSE(wallpaper->isLiveWallpaper());
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::nowhere);
  // left counts leaveDesktop calls and leftFullscreen records the flag passed, false here since
  // the window was not full screen before.
  EXPECT_EQ(desktop.left, 1);
  EXPECT_FALSE(desktop.leftFullscreen);
  EXPECT_FALSE(window->fullscreen);
  EXPECT_EQ(native->frame, centredLeft);
  EXPECT_EQ(desktop.redrawn, std::vector<std::uint64_t>{iconsWindow}) << "the desktop painted again at once";
  EXPECT_FALSE(trayIcon);
  EXPECT_FALSE(controller);
  // Off the desktop the window keeps the display on again.
  EXPECT_TRUE(window->keepingAwake);
  EXPECT_EQ(armCrashGuard(nullptr, 0), 0u) << "nothing left to hide";
}

TEST_F(WallpaperTest, AskingForTheStateItIsInChangesNothing) {
  make();
  // Turning off what is already off returns true without leaving the desktop.
  EXPECT_TRUE(turn(false));
  EXPECT_EQ(desktop.left, 0);
  ASSERT_TRUE(turn(true));
  // A second turn on succeeds without entering the desktop again.
  EXPECT_TRUE(turn(true));
  EXPECT_EQ(desktop.entered, 1);
  ASSERT_TRUE(turn(false));
  // Dropping the native window leaves nothing to put on the desktop.
  window->window.reset();
  EXPECT_TRUE(turn(true)) << "without a window there is nothing to do";
  EXPECT_EQ(desktop.entered, 1);
}

TEST_F(WallpaperTest, WithoutADesktopProgramTheRootIsTheDesktop) {
  make();
  // With the icons window removed, the root hosts the picture and the kind reported changes from
  // belowIcons to behindIcons.
  desktop.remove(iconsWindow);
  ASSERT_TRUE(turn(true)) << why;
  EXPECT_EQ(window->desktopHost, rootWindow);
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::behindIcons);
  EXPECT_EQ(desktop.enteredAbove, 0u) << "below every window";
}

TEST_F(WallpaperTest, SpanCoversEveryMonitorAndAFullScreenWindowStaysFullScreen) {
  WindowPlacement placement;
  placement.fullscreen = true;
  placement.span = true;
  make(placement);
  ASSERT_TRUE(turn(true)) << why;
  // Span covers the union of both monitors' bounds: left 0, right 3200, and bottom the larger of
  // 1080 and 1024.
  EXPECT_EQ(native->frame, (Rect{0, 0, 3200, 1080}));
  ASSERT_TRUE(turn(false));
  // Leaving passes the full screen state from before to the desktop, and the window stays full
  // screen over the same union.
  EXPECT_TRUE(desktop.leftFullscreen);
  EXPECT_TRUE(window->fullscreen);
  EXPECT_EQ(native->frame, (Rect{0, 0, 3200, 1080}));
}

TEST_F(WallpaperTest, ARefusalLeavesNoTrace) {
  make();
  // The scripted desktop refuses to take the window with this text, which the message carries in
  // parentheses.
  desktop.refusal = "error 8";
  EXPECT_FALSE(turn(true));
  EXPECT_EQ(why,
            "The display would not put the picture behind the desktop's icons (error 8).  Choose Live Wallpaper "
            "again; if it fails again, restart the computer.");
  EXPECT_FALSE(wallpaper->isLiveWallpaper());
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::nowhere);
  // Even a refused enter is undone through one leaveDesktop call, and the hooks, the frame and the
  // crash guard are all back as before.
  EXPECT_EQ(desktop.left, 1) << "the desktop's hints taken back";
  EXPECT_FALSE(trayIcon);
  EXPECT_FALSE(controller);
  EXPECT_FALSE(window->fullscreen);
  EXPECT_EQ(native->frame, centredLeft);
  EXPECT_EQ(armCrashGuard(nullptr, 0), 0u);
}

TEST_F(WallpaperTest, RefusesWithoutADisplayOrAMonitor) {
  // A window made with no monitors: turning on is refused before the desktop is asked to take
  // anything.
  make({}, {});
  EXPECT_FALSE(turn(true));
  EXPECT_EQ(why,
            "There is no monitor to draw the live wallpaper on.  Check that a monitor is connected and on, then "
            "choose Live Wallpaper again.");
  // There are still no monitors here, yet the desktop message is the one given, so a missing root
  // is checked before missing monitors.
  desktop.desktop.root = 0;
  EXPECT_FALSE(turn(true));
  EXPECT_EQ(why,
            "There is no desktop to draw behind: the display shows no desktop.  Sign out and in again, or restart "
            "the computer, then choose Live Wallpaper again.");
  // Neither refusal asked the desktop to take the window.
  EXPECT_EQ(desktop.entered, 0);
}

TEST_F(WallpaperTest, LeavingAtTheEndHidesTheWindowAndPutsItBackWhereItWas) {
  make();
  ASSERT_TRUE(turn(true));
  // The ending mode hides the window and marks it leaving, yet still puts back the normal
  // rectangle and repaints the icons window as an ordinary leave does.
  ASSERT_TRUE(turn(false, Wallpaper::endingMode));
  EXPECT_TRUE(window->leaving);
  EXPECT_FALSE(native->shown);
  EXPECT_FALSE(window->fullscreen);
  EXPECT_EQ(native->frame, centredLeft);
  EXPECT_EQ(desktop.redrawn, std::vector<std::uint64_t>{iconsWindow});
}

TEST_F(WallpaperTest, WaitsOutOfSightForTheDesktopToComeBackAsItWas) {
  make();
  ASSERT_TRUE(turn(true));
  // Pumping first keeps the events from going onto the desktop apart from the loss reported below.
  window->pump();
  desktop.remove(iconsWindow);
  // watchDesktop finds the icons window gone and posts the loss, which the next pump reports;
  // meanwhile the window is hidden and the crash guard is let go.
  wallpaper->watchDesktop();
  WindowEvents events = window->pump();
  EXPECT_TRUE(events.desktopLost);
  EXPECT_TRUE(wallpaper->outOfSight());
  EXPECT_FALSE(native->shown);
  EXPECT_EQ(wallpaper->desktopKind(), DesktopKind::belowIcons) << "the kind lost is kept";
  EXPECT_EQ(armCrashGuard(nullptr, 0), 0u);

  // Only the root is left, which gives the behindIcons kind rather than the belowIcons kind that
  // was lost. So lookForDesktop keeps waiting and says what it found.
  EXPECT_FALSE(wallpaper->lookForDesktop(why));
  EXPECT_EQ(why, "the desktop is not yet as it was (found the window behind the desktop's icons)");

  // Once window 25 is added, lookForDesktop finds the desktop as it was, puts the picture under
  // that window and shows it on the left monitor's bounds.
  desktop.add(desktopWindow(25));
  ASSERT_TRUE(wallpaper->lookForDesktop(why)) << why;
  EXPECT_EQ(window->desktopHost, 25u);
  EXPECT_FALSE(window->liveWallpaper);
  EXPECT_TRUE(native->shown);
  EXPECT_EQ(native->frame, leftBounds);
  why = "untouched";
  // With nothing waiting, lookForDesktop returns false and leaves why as it was.
  EXPECT_FALSE(wallpaper->lookForDesktop(why)) << "nothing waits any more";
  EXPECT_EQ(why, "untouched");
}

TEST_F(WallpaperTest, LeavingWhileWaitingShowsTheOrdinaryWindow) {
  make();
  ASSERT_TRUE(turn(true));
  desktop.remove(iconsWindow);
  wallpaper->watchDesktop();
  // Turning off while waiting out of sight shows the window again at its normal rectangle.
  ASSERT_TRUE(turn(false));
  EXPECT_FALSE(wallpaper->isLiveWallpaper());
  EXPECT_TRUE(native->shown);
  EXPECT_EQ(native->frame, centredLeft);
}

TEST_F(WallpaperTest, ANewWindowManagerPutsThePictureBackBelow) {
  make();
  ASSERT_TRUE(turn(true));
  // A window manager id that differs from the one seen before counts as a new window manager:
  // watchDesktop posts taskbarCreated and the wallpaper enters the desktop a second time.
  desktop.desktop.windowManager = 50;
  wallpaper->watchDesktop();
  EXPECT_TRUE(window->pump().taskbarCreated);
  EXPECT_EQ(desktop.entered, 2);
  // Seen again, the same id is no change and posts nothing.
  wallpaper->watchDesktop();
  EXPECT_FALSE(window->pump().taskbarCreated);
  desktop.desktop.windowManager = 0;
  wallpaper->watchDesktop();
  EXPECT_FALSE(window->pump().taskbarCreated) << "a window manager that ends is no new one";
}

TEST_F(WallpaperTest, FollowsTheMonitorsWhileOnTheDesktopOnly) {
  WindowPlacement placement;
  placement.span = true;
  make(placement);
  // followMonitors does nothing and returns false while the picture is not on the desktop.
  EXPECT_FALSE(wallpaper->followMonitors());
  ASSERT_TRUE(turn(true));
  EXPECT_EQ(native->frame, (Rect{0, 0, 3200, 1080}));
  // It returns true only when the frame had to move. Unchanged monitors give false, and losing the
  // right monitor shrinks the span to the left bounds.
  EXPECT_FALSE(wallpaper->followMonitors());
  system->monitorList.pop_back();
  EXPECT_TRUE(wallpaper->followMonitors());
  EXPECT_EQ(native->frame, leftBounds);
  EXPECT_FALSE(wallpaper->followMonitors());
}

// The windows list runs from the top of the stack down, as the messages below show. followMonitors
// also checks the picture's place in it and asks to enter again only when the picture is out of
// place.
TEST_F(WallpaperTest, StaysRightUnderTheIconsWindowOrUnderEveryWindow) {
  make();
  ASSERT_TRUE(turn(true));
  // The picture's own entry, marked as ours so the stack check can find it.
  os::DesktopWindow picture = desktopWindow(desktop.ourId);
  picture.ours = true;
  os::DesktopWindow unmapped = desktopWindow(30);
  unmapped.viewable = false;
  desktop.desktop.windows = {desktopWindow(40), desktopWindow(iconsWindow), unmapped, picture};
  wallpaper->followMonitors();
  EXPECT_EQ(desktop.entered, 1) << "right under the icons' window, hidden windows aside";

  desktop.desktop.windows = {picture, desktopWindow(iconsWindow)};
  wallpaper->followMonitors();
  EXPECT_EQ(desktop.entered, 2) << "stacked above the icons: asked to go under them again";
  EXPECT_EQ(desktop.enteredAbove, iconsWindow);

  ASSERT_TRUE(turn(false));
  // With the icons window removed, the next turn on puts the picture under every window, so the
  // bottom of the stack is its place.
  desktop.remove(iconsWindow);
  ASSERT_TRUE(turn(true));
  desktop.desktop.windows = {desktopWindow(40), picture};
  wallpaper->followMonitors();
  EXPECT_EQ(desktop.entered, 3) << "at the bottom already";
  desktop.desktop.windows = {picture, desktopWindow(40)};
  wallpaper->followMonitors();
  // With the picture above window 40, it is entered again with nothing to go above, given as 0.
  EXPECT_EQ(desktop.entered, 4);
  EXPECT_EQ(desktop.enteredAbove, 0u);
}

TEST_F(WallpaperTest, MakesTheWindowAgainAfterItWasDestroyed) {
  make();
  ASSERT_TRUE(turn(true));
  window->pump();
  // vanish destroys the native window as the display would. The pump reports it lost, and
  // lookForDesktop waits until the window is made again.
  native->vanish();
  WindowEvents events = window->pump();
  ASSERT_TRUE(events.windowLost);
  EXPECT_FALSE(wallpaper->lookForDesktop(why));
  EXPECT_EQ(why, "the program's window is not yet made again");

  // remake makes a new native window of the same class, hidden, on the left monitor's bounds, and
  // calls the windowRemade hook once.
  ASSERT_TRUE(wallpaper->remake(why)) << why;
  os::ScriptedWindow* remade = system->lastWindow;
  EXPECT_TRUE(remade->exists());
  EXPECT_FALSE(remade->shown) << "made out of sight";
  EXPECT_EQ(remade->frame, leftBounds);
  EXPECT_EQ(system->lastClassName, "SonorelumeWindow");
  EXPECT_EQ(remadeWindows, 1) << "the overlay windows made again with it";
  EXPECT_TRUE(wallpaper->remake(why)) << "nothing to do while the window exists";
  EXPECT_EQ(system->lastWindow, remade);

  // With the window made again, lookForDesktop shows it and puts it back under the icons window.
  ASSERT_TRUE(wallpaper->lookForDesktop(why)) << why;
  EXPECT_TRUE(remade->shown);
  EXPECT_EQ(window->desktopHost, iconsWindow);
}

TEST_F(WallpaperTest, RemakeRefusedSaysSo) {
  make();
  ASSERT_TRUE(turn(true));
  native->vanish();
  window->pump();
  // From here the scripted system refuses every new window, so remake fails, and its message
  // carries the system's reason between two fixed parts.
  system->refuseWindows = true;
  EXPECT_FALSE(wallpaper->remake(why));
  EXPECT_TRUE(why.starts_with("The display would not make the program's window again (")) << why;
  EXPECT_TRUE(why.ends_with(").  Start Sonorelume again.")) << why;
  // Destroying the wallpaper lets go of the guard even though the window was never made again.
  wallpaper.reset();
  EXPECT_EQ(armCrashGuard(nullptr, 0), 0u) << "the program ends without its window, and no guard names it";
}

// The scripted desktop, telling on standard error which window it was asked to hide.
class TellingDesktop final : public os::DesktopWindows {
 public:
  // Forwards every call to the scripted desktop except hideNow.
  explicit TellingDesktop(os::ScriptedDesktopWindows& inner) : inner_(inner) {}
  os::DesktopTree tree() const override { return inner_.tree(); }
  std::uint64_t windowId(const os::NativeWindow& window) const override { return inner_.windowId(window); }
  bool exists(std::uint64_t id) const override { return inner_.exists(id); }
  std::uint64_t windowManager() const override { return inner_.windowManager(); }
  bool visible(const os::NativeWindow& window) const override { return inner_.visible(window); }
  void setVisible(os::NativeWindow& window, bool shown) override { inner_.setVisible(window, shown); }
  bool enterDesktop(os::NativeWindow& window, std::uint64_t above, std::string& why) override {
    return inner_.enterDesktop(window, above, why);
  }
  void leaveDesktop(os::NativeWindow& window, bool fullscreen) override { inner_.leaveDesktop(window, fullscreen); }
  void redraw(std::uint64_t id) override { inner_.redraw(id); }
  // Prints instead of hiding, so the death test's child process shows which window the crash guard
  // would hide; the scripted desktop is not touched.
  void hideNow(std::uint64_t id) override {
    std::fprintf(stderr, "hidden %llu\n", static_cast<unsigned long long>(id));
  }

 private:
  os::ScriptedDesktopWindows& inner_;
};

TEST_F(WallpaperTest, AnUncaughtFaultHidesThePictureOnTheDesktopFirst) {
  make();
  TellingDesktop telling(desktop);
  // A wallpaper without hooks over the telling desktop, so the guard it arms calls that desktop on
  // a fault.
  Wallpaper guarded(*window, telling);
  ASSERT_TRUE(guarded.setLiveWallpaper(true, why, 0)) << why;
  // terminate runs in a child process. The guard calls hideNow there with the id the scripted
  // desktop gives the program's window, and the printed line is matched.
  EXPECT_DEATH(std::terminate(), "hidden 7");
  ASSERT_TRUE(guarded.setLiveWallpaper(false, why, 0));
  EXPECT_EQ(armCrashGuard(nullptr, 0), 0u) << "left the desktop: nothing to hide";
}

TEST(ChooseMonitorRect, PicksTheMonitorToCover) {
  // B is the primary monitor; the empty rectangles are work areas these cases never read.
  const MonitorInfo a{"A", {0, 0, 100, 100}, {}, 96, false};
  const MonitorInfo b{"B", {100, 0, 200, 100}, {}, 96, true};
  const MonitorInfo c{"C", {200, 0, 300, 100}, {}, 96, false};
  struct Case {
    const char* name;
    std::vector<MonitorInfo> monitors;
    std::string monitorName;
    Rect fallback;
    bool span;
    std::optional<Rect> expected;
  };
  // The fallback rectangle is matched against each monitor by overlap. {150, 0, 240, 10} covers 50
  // x 10 of B and 40 x 10 of C, so B wins. {50, 0, 150, 10} covers 50 x 10 of both A and B, a tie
  // won by A, the first listed. A named monitor that is present wins outright, and span ignores
  // the name and takes the union, 0 to 300.
  const Case cases[] = {
      {"no monitors", {}, "A", {0, 0, 10, 10}, false, std::nullopt},
      {"the named monitor", {a, b, c}, "C", {0, 0, 10, 10}, false, c.bounds},
      {"a lost name falls back to the largest overlap", {a, b, c}, "D", {150, 0, 240, 10}, false, b.bounds},
      {"equal overlaps: the first listed", {a, b, c}, "", {50, 0, 150, 10}, false, a.bounds},
      {"no overlap: the primary", {a, b, c}, "", {900, 900, 950, 950}, false, b.bounds},
      {"no overlap, no primary: the first", {a, c}, "", {900, 900, 950, 950}, false, a.bounds},
      {"span: every monitor", {a, b, c}, "B", {0, 0, 10, 10}, true, Rect{0, 0, 300, 100}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(chooseMonitorRect(k.monitors, k.monitorName, k.fallback, k.span), k.expected) << k.name;
  }
}

}  // namespace
}  // namespace lum::win
