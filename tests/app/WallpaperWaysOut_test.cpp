// The live wallpaper left every way a person can leave it, as the shell runs it over a scripted desk: one
// 1920x1080 monitor without panels, a window manager framing the window and answering every placing only at
// the next pump (as a display server does), a desktop without a desktop program, and no tray until a case
// asks for one. Each way out comes back to what the person left, the window at its own rectangle or full
// screen, and from full screen F11 gives that window again; the end keeps it for the next start. Every menu
// ticks what is on, wherever it opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "app/CommandRunner.h"
#include "app/LiveWallpaper.h"
#include "app/QuietCommandWorld.h"
#include "app/ShellMenu.h"
#include "os/ScriptedDesktopWindows.h"
#include "os/ScriptedPopupMenus.h"
#include "os/ScriptedTrayIcon.h"
#include "os/ScriptedWindowSystem.h"
#include "os/VirtualKeys.h"
#include "testing/TempFolder.h"
#include "win/RectPrinting.h"

namespace lum::win {
namespace {

using Kind = os::NativeEvent::Kind;

constexpr os::FrameInsets openboxFrame{1, 20, 1, 5};
const Rect screen{0, 0, 1920, 1080};
const Rect ownWindow{320, 167, 1600, 912};  // a 1278 x 720 picture in its frame

// The modes every way of opening the menus shows: the Full Screen and Live Wallpaper entries' ticks.
struct Ticks {
  bool fullScreen = false;
  bool liveWallpaper = false;
  friend bool operator==(const Ticks&, const Ticks&) = default;
};

void PrintTo(const Ticks& t, std::ostream* out) {
  *out << "Full Screen " << (t.fullScreen ? "ticked" : "not ticked") << ", Live Wallpaper "
       << (t.liveWallpaper ? "ticked" : "not ticked");
}

const os::MenuItem* itemWithId(const std::vector<os::MenuItem>& items, std::uint32_t id) {
  for (const os::MenuItem& item : items) {
    if (item.kind == os::MenuItem::Kind::command && item.id == id) return &item;
    if (const os::MenuItem* inside = itemWithId(item.children, id)) return inside;
  }
  return nullptr;
}

Ticks ticksOf(const std::vector<os::MenuItem>& items) {
  const os::MenuItem* full = itemWithId(items, command::fullScreen);
  const os::MenuItem* live = itemWithId(items, command::liveWallpaper);
  EXPECT_NE(full, nullptr);
  EXPECT_NE(live, nullptr);
  return {full != nullptr && full->checked, live != nullptr && live->checked};
}

class OnMains final : public os::PowerSource {
 public:
  os::PowerReadings read() override { return {true, false, false, ""}; }
};

// The shell's world as far as the window's modes go: the window and the live wallpaper themselves.
class DeskWorld final : public QuietCommandWorld {
 public:
  DeskWorld(Win32Window& window, LiveWallpaper& live, const double& now) : window_(window), live_(live), now_(now) {}

  bool fullscreen() override { return window_.fullscreen; }
  bool liveWallpaper() override { return live_.isLiveWallpaper(); }
  void setFullscreen(bool on) override { window_.setFullscreen(on); }
  void setSpan(bool span, bool repeat) override { window_.setSpan(span, repeat); }
  void switchLiveWallpaper(bool on) override { live_.switchBackdrop(on, now_, SwitchCause::person); }
  void showAbout() override { ++aboutShown; }

  int aboutShown = 0;

 private:
  Win32Window& window_;
  LiveWallpaper& live_;
  const double& now_;
};

class WallpaperWaysOut : public ::testing::Test {
 public:
  // The log lines of the switch are not what is tested here: shown only with a failure, which they surround.
  void SetUp() override {
    ::testing::internal::CaptureStdout();
    start(placementOf(ownWindow));
  }
  void TearDown() override {
    const std::string said = ::testing::internal::GetCapturedStdout();
    if (HasFailure()) std::fputs(said.c_str(), stdout);
  }

  static WindowPlacement placementOf(const Rect& rect) {
    WindowPlacement placement;
    placement.setWindow(rect);
    return placement;
  }

  // The program as it starts with `placement`, the person's window shown once the display has answered.
  void start(const WindowPlacement& placement) {
    runner.reset();
    world.reset();
    live.reset();
    auto scripted = std::make_unique<os::ScriptedWindowSystem>();
    scripted->monitorList = {{"default", screen, screen, 1, true, 60000}};
    scripted->decoration = openboxFrame;
    std::string why;
    window = Win32Window::create(std::move(scripted), {"Sonorelume", placement}, why);
    ASSERT_NE(window, nullptr) << why;
    native = static_cast<os::ScriptedWindow*>(window->window.get());
    native->answersLate = true;
    auto menus = std::make_unique<os::ScriptedPopupMenus>();
    popups = menus.get();
    window->popupMenus = std::move(menus);
    window->tray = std::make_unique<TrayWindow>([this]() -> std::unique_ptr<os::TrayIcon> {
      if (!withTray) return nullptr;
      auto icon = std::make_unique<os::ScriptedTrayIcon>();
      trayIcon = icon.get();
      return icon;
    });
    window->setMenuBar([this] {
      const MenuState state = menuStateOf({}, nullptr, {}, windowModesOf(*window, live.get()), false, {}, {});
      return menuModel(state);
    });
    auto desktop = std::make_unique<os::ScriptedDesktopWindows>();
    desktop->desktop.root = 1;
    desktop->alive.insert(1);
    WallpaperHooks windowHooks;
    windowHooks.setTrayIcon = [this](bool on) { window->setTrayIcon(on); };
    ShellHooks shellHooks;
    shellHooks.keepChoice = [this](bool) { kept = window->placement(); };
    live = std::make_unique<LiveWallpaper>(*window, temp.path(), std::move(desktop),
                                           std::make_unique<OnMains>(), windowHooks, shellHooks);
    world = std::make_unique<DeskWorld>(*window, *live, now);
    runner = std::make_unique<CommandRunner>(*world, pause);
    turn();
  }

  // One pass of the main loop: the window's pump with the live wallpaper's steps round it, then the commands.
  void turn() {
    live->beforePump();
    const WindowEvents events = window->pump();
    std::string why;
    ASSERT_TRUE(live->afterPump(events, now, why)) << why;
    runner->run(events, now);
    now += 0.1;
  }

  void press(int key) {
    os::NativeEvent event{.kind = Kind::keyDown};
    event.key = key;
    native->post(event);
    turn();
  }

  void doubleClick() {
    native->post({.kind = Kind::buttonDown, .x = 400, .y = 300});
    native->post({.kind = Kind::buttonUp, .x = 400, .y = 300});
    native->post({.kind = Kind::buttonDown, .x = 400, .y = 300});
    native->post({.kind = Kind::doubleClick, .x = 400, .y = 300});
    native->post({.kind = Kind::buttonUp, .x = 400, .y = 300});
    turn();
  }

  // A right click on the picture, window or wallpaper, choosing `id` (0: the menu is only looked at).
  Ticks rightClick(std::uint32_t id = 0) {
    popups->answers = {id};
    native->post({.kind = Kind::menuRequested, .x = 500, .y = 400});
    turn();
    return popups->shown.empty() ? Ticks{} : ticksOf(popups->shown.back().items);
  }

  Ticks trayMenu(std::uint32_t id = 0) {
    if (trayIcon == nullptr || !window->tray->iconOn()) return {};
    popups->answers = {id};
    trayIcon->posted.push_back({os::TrayEvent::Kind::menuAsked});
    turn();
    return popups->shown.empty() ? Ticks{} : ticksOf(popups->shown.back().items);
  }

  Ticks menuBar() { return native->menuBar != nullptr ? ticksOf(native->menuBar->filler(2)) : Ticks{}; }

  // The ticks wherever the menus open now: the right-click menu, the menu bar, and the tray while it has the
  // icon; each must agree with the state.
  void expectTicks(const Ticks& expected) {
    EXPECT_EQ(rightClick(), expected) << "the right-click menu";
    EXPECT_EQ(menuBar(), expected) << "the menu bar";
    if (trayIcon != nullptr && window->tray->iconOn()) {
      EXPECT_EQ(trayMenu(), expected) << "the tray's menu";
    }
  }

  void goOnTheWallpaper() {
    rightClick(command::liveWallpaper);
    turn();
    ASSERT_TRUE(live->isLiveWallpaper());
    ASSERT_EQ(native->frame, screen);
  }

  testing::TempFolder temp;
  double now = 1;
  bool withTray = false;
  std::unique_ptr<Win32Window> window;
  os::ScriptedWindow* native = nullptr;
  os::ScriptedPopupMenus* popups = nullptr;
  os::ScriptedTrayIcon* trayIcon = nullptr;
  std::unique_ptr<LiveWallpaper> live;
  std::unique_ptr<DeskWorld> world;
  PersonPause pause;
  std::unique_ptr<CommandRunner> runner;
  WindowPlacement kept;
};

struct WayOut {
  const char* name;
  bool fromFullScreen;
  bool withTray;
  std::function<void(WallpaperWaysOut&)> leave;
  bool endsInFullScreen;  // whatever the person came from
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class EachWayOut : public WallpaperWaysOut, public ::testing::WithParamInterface<WayOut> {};

TEST_P(EachWayOut, ComesBackToWhatThePersonLeft) {
  const WayOut& way = GetParam();
  withTray = way.withTray;
  if (way.fromFullScreen) {
    press(os::vk::f11);
    turn();
    ASSERT_TRUE(window->fullscreen);
  }
  expectTicks({way.fromFullScreen, false});
  goOnTheWallpaper();
  expectTicks({false, true});

  doubleClick();
  EXPECT_TRUE(live->isLiveWallpaper()) << "a double click on the desktop's background leaves nothing";
  EXPECT_EQ(native->frame, screen);

  way.leave(*this);
  turn();
  ASSERT_FALSE(live->isLiveWallpaper());
  const bool fullScreen = way.fromFullScreen || way.endsInFullScreen;
  EXPECT_EQ(window->fullscreen, fullScreen);
  EXPECT_EQ(native->frame, fullScreen ? screen : ownWindow);
  expectTicks({fullScreen, false});

  if (fullScreen) {
    press(os::vk::f11);
    turn();
    EXPECT_FALSE(window->fullscreen);
    EXPECT_EQ(native->frame, ownWindow) << "F11 gives the window of before, at its own rectangle";
  }
  EXPECT_EQ(window->placement().window(), ownWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EachWayOut,
    ::testing::Values(
        WayOut{"RightClickMenu", false, false, [](WallpaperWaysOut& t) { t.rightClick(command::liveWallpaper); },
               false},
        WayOut{"RightClickMenuFromFullScreen", true, false,
               [](WallpaperWaysOut& t) { t.rightClick(command::liveWallpaper); }, false},
        WayOut{"TrayMenu", false, true, [](WallpaperWaysOut& t) { t.trayMenu(command::liveWallpaper); }, false},
        WayOut{"About", false, false, [](WallpaperWaysOut& t) { t.rightClick(command::about); }, false},
        WayOut{"F11", false, false, [](WallpaperWaysOut& t) { t.press(os::vk::f11); }, true},
        WayOut{"F11FromFullScreen", true, false, [](WallpaperWaysOut& t) { t.press(os::vk::f11); }, true}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// The program ending on the desktop keeps the window the person left; the next start opens it there and
// leaving the wallpaper comes back to it.
TEST_F(WallpaperWaysOut, TheEndOnTheWallpaperKeepsTheWindowForTheNextStart) {
  for (const bool fromFullScreen : {false, true}) {
    SCOPED_TRACE(fromFullScreen ? "from full screen" : "from the window");
    start(placementOf(ownWindow));
    if (fromFullScreen) press(os::vk::f11);
    goOnTheWallpaper();
    ASSERT_TRUE(live->switchBackdrop(false, now, SwitchCause::ending));
    window->hide();  // as the end does while work still runs, before the display has placed the window
    const WindowPlacement atTheEnd = window->placement();
    EXPECT_EQ(atTheEnd.window(), ownWindow);
    EXPECT_EQ(atTheEnd.fullscreen, fromFullScreen);

    start(atTheEnd);
    EXPECT_EQ(native->frame, fromFullScreen ? screen : ownWindow);
    goOnTheWallpaper();
    rightClick(command::liveWallpaper);
    turn();
    EXPECT_EQ(native->frame, fromFullScreen ? screen : ownWindow);
    EXPECT_EQ(kept.window(), ownWindow) << "kept as the wallpaper was left";
  }
}

// The Span menu's ticks come from the window's own modes too, in the right-click menu as in the menu bar.
TEST_F(WallpaperWaysOut, TheSpanTicksAreTheWindowsModes) {
  struct Case {
    bool span;
    bool repeat;
    std::uint32_t ticked;
  };
  for (const Case& c : {Case{true, false, command::spanMonitors}, Case{true, true, command::repeatMonitors},
                        Case{false, false, command::oneMonitor}}) {
    window->setSpan(c.span, c.repeat);
    rightClick();
    for (const std::vector<os::MenuItem>& items : {popups->shown.back().items, native->menuBar->filler(2)}) {
      for (const std::uint32_t id : {command::oneMonitor, command::spanMonitors, command::repeatMonitors}) {
        const os::MenuItem* item = itemWithId(items, id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->checked, id == c.ticked) << "span " << c.span << ", repeat " << c.repeat << ", entry " << id;
      }
    }
  }
}

// A window that was left running off the screen (as full screen taken for the window to come back to once
// left it) is kept and opened fitted back onto the screen, its size kept where it fits.
TEST_F(WallpaperWaysOut, AWindowOffTheScreenIsKeptAndOpenedOnIt) {
  start(placementOf({321, 187, 2241, 1267}));
  EXPECT_EQ(native->frame, screen);
  EXPECT_EQ(window->placement().window(), screen);
}

}  // namespace
}  // namespace lum::win
