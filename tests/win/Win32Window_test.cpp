// The main window's logic over a scripted window system: where it opens, what the pump reports, full screen,
// span and repeat, the placement kept in the settings, the surface side and the idle pointer.
#include "win/Win32Window.h"

#include <gtest/gtest.h>

#include "os/ScriptedWindowSystem.h"
#include "os/VirtualKeys.h"
#include "win/RectPrinting.h"

namespace lum::win {
namespace {

using os::NativeEvent;
using Kind = os::NativeEvent::Kind;

// Frame insets that make the outer frame 16 pixels wider and 59 taller than the picture: 1296 x
// 779 for 1280 x 720. Centring that frame in the 1920 x 1040 work area gives left 312 and top 130.
constexpr os::FrameInsets framed{8, 51, 8, 8};
const Rect leftBounds{0, 0, 1920, 1080};
const Rect rightBounds{1920, 0, 3200, 1024};
const Rect centredLeft{312, 130, 1608, 909};  // a 1280 x 720 picture in the left monitor's work area

// The left monitor's work area loses its bottom 40 pixels to a panel. The last field is the
// refresh rate in thousandths of a hertz; 59940 is the 59.94 read by the refresh rate test.
std::vector<os::MonitorDescription> twoMonitors() {
  return {{"DP-1", leftBounds, {0, 0, 1920, 1040}, 1, true, 59940},
          {"HDMI-1", rightBounds, rightBounds, 1, false, 75000}};
}

class WindowTest : public ::testing::Test {
 protected:
  // This uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros return from the
  // function, and so work only in functions that return void.
  std::unique_ptr<Win32Window> make(const WindowPlacement& placement = {},
                                    std::vector<os::MonitorDescription> monitors = twoMonitors()) {
    auto scripted = std::make_unique<os::ScriptedWindowSystem>();
    scripted->monitorList = std::move(monitors);
    scripted->decoration = framed;
    system = scripted.get();
    std::string why;
    std::unique_ptr<Win32Window> made = Win32Window::create(std::move(scripted), {"Sonorelume", placement}, why);
    EXPECT_NE(made, nullptr) << why;
    // The native window the create call made; the tests read and drive it directly.
    native = system->lastWindow;
    return made;
  }

  // What the pump reports after the scripted events, the window's own reactions included.
  WindowEvents post(Win32Window& window, std::initializer_list<NativeEvent> happenings) {
    // Every event is queued first and one pump then takes them all, so the report covers the whole
    // list.
    for (const NativeEvent& event : happenings) native->post(event);
    return window.pump();
  }

  os::ScriptedWindowSystem* system = nullptr;
  os::ScriptedWindow* native = nullptr;
};

// system marks Alt held, as the Alt+F4 cases show, and repeat marks an auto-repeated press.
NativeEvent key(int code, bool repeat = false, bool system = false, bool control = false) {
  NativeEvent event{.kind = Kind::keyDown};
  event.key = code;
  event.repeat = repeat;
  event.system = system;
  event.control = control;
  return event;
}

NativeEvent pointer(Kind kind, double x, double y) {
  NativeEvent event{.kind = kind};
  event.x = x;
  event.y = y;
  return event;
}

// minimised marks a minimised window's report, which the surface tests read as a surface of no
// size.
NativeEvent resized(std::int32_t width, std::int32_t height, bool minimised = false) {
  NativeEvent event{.kind = Kind::resized};
  event.width = width;
  event.height = height;
  event.minimised = minimised;
  return event;
}

TEST_F(WindowTest, OpensCentredOnThePrimaryMonitorWithoutASavedPlace) {
  std::unique_ptr<Win32Window> window = make();
  EXPECT_EQ(system->lastClassName, "SonorelumeWindow");
  EXPECT_EQ(native->title, "Sonorelume");
  EXPECT_TRUE(native->shown);
  EXPECT_EQ(native->frame, centredLeft);
  EXPECT_EQ(window->restoredRect, centredLeft);
  // The client size is the frame less the insets: 1296 - 16 = 1280 and 779 - 59 = 720.
  EXPECT_EQ(window->clientWidth, 1280);
  EXPECT_EQ(window->clientHeight, 720);
  EXPECT_EQ(window->monitor, "DP-1");
  EXPECT_EQ(native->minimumWidth, 480);
  EXPECT_EQ(native->minimumHeight, 270);
  EXPECT_TRUE(window->keepingAwake);
  EXPECT_TRUE(system->displayKeptAwake);
  EXPECT_FALSE(window->fullscreen);
}

TEST_F(WindowTest, OpensWhereItWasSavedOrFullScreenOnTheSavedMonitor) {
  WindowPlacement saved;
  // Saved to the right of x = 1920, so the window opens there and names HDMI-1.
  saved.setWindow({2000, 100, 2800, 700});
  std::unique_ptr<Win32Window> window = make(saved);
  EXPECT_EQ(native->frame, saved.window());
  EXPECT_EQ(window->monitor, "HDMI-1");

  // Full screen with a saved monitor name: the saved rectangle now lies on DP-1, yet the window
  // fills HDMI-1, and the normal rectangle is still the saved one.
  saved.fullscreen = true;
  saved.monitor = "HDMI-1";
  saved.setWindow({100, 100, 900, 700});
  window = make(saved);
  EXPECT_TRUE(window->fullscreen);
  EXPECT_FALSE(window->preferNamedMonitor);
  EXPECT_EQ(native->frame, rightBounds) << "the saved monitor wins over the one under the window";
  EXPECT_EQ(native->fullscreenMonitor, 1);
  EXPECT_EQ(window->restoredRect, saved.window());

  saved.monitor = "DP-9";
  saved.setWindow({2000, 100, 2800, 700});
  window = make(saved);
  EXPECT_EQ(native->frame, rightBounds) << "a monitor that is gone: the one under the window";
  EXPECT_EQ(window->monitorName, "HDMI-1");
}

TEST_F(WindowTest, OpensWhereTheDisplayChoosesWithoutMonitors) {
  // With no monitors nothing can be centred. The program never places the window, keeps no normal
  // rectangle, and the DPI stays at the default 96.
  std::unique_ptr<Win32Window> window = make({}, {});
  EXPECT_EQ(native->placeCount, 0);
  EXPECT_TRUE(window->restoredRect.empty());
  EXPECT_EQ(window->restoredDpi, 96u);
  window->setFullscreen(true);
  EXPECT_FALSE(window->fullscreen) << "no monitor to fill";
}

// The scripted system's refusal text sits in parentheses inside the fixed message.
TEST_F(WindowTest, ARefusedWindowIsReportedInWords) {
  auto scripted = std::make_unique<os::ScriptedWindowSystem>();
  scripted->refuseWindows = true;
  std::string why;
  EXPECT_EQ(Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why), nullptr);
  EXPECT_EQ(why,
            "the display would not make the program's window (the scripted display refused the window.).  Restart "
            "the computer, then start the program again.");
}

// A close request and a resize in one turn: both are reported, the new client size is taken in,
// and the window is left standing.
TEST_F(WindowTest, PumpReportsOnceAndStartsAfresh) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  WindowEvents events = post(*window, {{.kind = Kind::closeRequested}, resized(800, 600)});
  EXPECT_TRUE(events.quit);
  EXPECT_TRUE(events.resized);
  EXPECT_FALSE(events.destroyed);
  EXPECT_EQ(window->clientWidth, 800);
  EXPECT_EQ(window->clientHeight, 600);
  EXPECT_TRUE(native->exists()) << "closing only asks; the shell ends the program";
  EXPECT_GT(system->dispatches, 0);

  // The next pump reports nothing, since each pump starts from empty flags.
  events = window->pump();
  EXPECT_FALSE(events.quit);
  EXPECT_FALSE(events.resized);

  // A plain destroy is reported as destroyed, not as a window lost with the desktop.
  events = post(*window, {{.kind = Kind::destroyed}});
  EXPECT_TRUE(events.destroyed);
  EXPECT_FALSE(events.windowLost);
}

TEST_F(WindowTest, SleepAndWakeOfTheComputer) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  // Suspend and resume are queued on the system rather than posted to the window, and the pump
  // still reports each of them once.
  system->pending.push_back({.kind = Kind::suspending});
  WindowEvents events = window->pump();
  EXPECT_TRUE(events.suspending);
  EXPECT_FALSE(events.resumed);
  system->pending.push_back({.kind = Kind::resumed});
  events = window->pump();
  EXPECT_TRUE(events.resumed);
  EXPECT_TRUE(events.monitorChanged) << "the displays may have changed while it slept";
  EXPECT_FALSE(events.suspending);
}

// Auto-repeated presses are dropped, so three right presses give one; each press kept carries its
// Alt and Ctrl flags.
TEST_F(WindowTest, KeysAreFirstPressesOnly) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  const WindowEvents events = post(*window, {key(os::vk::right), key(os::vk::right, true), key(os::vk::right, true),
                                             key(os::vk::enter, false, true), key('D', false, false, true)});
  const std::vector<KeyPress> expected = {{os::vk::right, false, false},
                                          {os::vk::enter, true, false},
                                          {'D', false, true}};
  EXPECT_EQ(events.keys, expected);
}

// Alt+F4 closes the window as the close button does, window manager or not; F4 alone, or with Ctrl as
// well, is an ordinary key.
TEST_F(WindowTest, AltF4AsksToCloseAsTheCloseButtonDoes) {
  struct Case {
    const char* name;
    NativeEvent press;
    bool quits;
  };
  const Case cases[] = {
      {"Alt+F4", key(os::vk::f4, false, true), true},
      {"F4", key(os::vk::f4), false},
      {"Ctrl+Alt+F4", key(os::vk::f4, false, true, true), false},
      {"Alt+F5", key(os::vk::f4 + 1, false, true), false},
      {"Alt+F4 held down", key(os::vk::f4, true, true), false},
  };
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  // Each case gets its own pump, so one quit cannot show in the next case's report.
  for (const Case& c : cases) EXPECT_EQ(post(*window, {c.press}).quit, c.quits) << c.name;
  EXPECT_TRUE(native->exists()) << "closing only asks; the shell ends the program";
}

TEST_F(WindowTest, ADoubleClickIsOneDoubleClickAfterOneClick) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  // The events are down, up, down, double click, up, all in one turn. The second down and its
  // release belong to the double click, so one click and one double click come out, each carrying
  // the 1280 x 720 client size beside the point.
  WindowEvents events = post(*window, {pointer(Kind::buttonDown, 10, 20), pointer(Kind::buttonUp, 10, 20),
                                       pointer(Kind::buttonDown, 10, 20), pointer(Kind::doubleClick, 10, 20),
                                       pointer(Kind::buttonUp, 10, 20)});
  ASSERT_EQ(events.clicks.size(), 1u);
  ASSERT_EQ(events.doubleClicks.size(), 1u);
  EXPECT_EQ(events.clicks[0], (PointerClick{10, 20, 1280, 720}));
  EXPECT_EQ(events.doubleClicks[0], (PointerClick{10, 20, 1280, 720}));

  // The release that ends a double click may arrive in the next turn; it is still not a click.
  events = post(*window, {pointer(Kind::buttonDown, 5, 5), pointer(Kind::doubleClick, 5, 5)});
  EXPECT_EQ(events.doubleClicks.size(), 1u);
  // The release carried over from the last turn is swallowed; only the new press and release at 6,
  // 6 count as a click.
  events = post(*window, {pointer(Kind::buttonUp, 5, 5), pointer(Kind::buttonDown, 6, 6),
                          pointer(Kind::buttonUp, 6, 6)});
  ASSERT_EQ(events.clicks.size(), 1u);
  EXPECT_EQ(events.clicks[0].x, 6);
}

TEST_F(WindowTest, MovingOntoAnotherMonitorIsAMonitorChange) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  // A move inside the left monitor is no monitor change but still updates the normal rectangle; a
  // move to x 2000 lands on HDMI-1 and is one.
  native->place({100, 100, 900, 700});
  EXPECT_FALSE(window->pump().monitorChanged);
  EXPECT_EQ(window->restoredRect, (Rect{100, 100, 900, 700}));
  native->place({2000, 100, 2800, 700});
  EXPECT_TRUE(window->pump().monitorChanged);
  EXPECT_EQ(window->monitor, "HDMI-1");
  EXPECT_EQ(window->restoredRect, (Rect{2000, 100, 2800, 700}));
}

TEST_F(WindowTest, FullScreenAndBack) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  window->setFullscreen(true);
  EXPECT_TRUE(window->fullscreen);
  EXPECT_TRUE(native->isFullscreen);
  EXPECT_EQ(native->frame, leftBounds) << "the whole monitor, panel included";
  EXPECT_EQ(window->monitorName, "DP-1");
  WindowEvents events = window->pump();
  EXPECT_TRUE(events.resized);
  EXPECT_TRUE(events.monitorChanged);
  EXPECT_EQ(window->restoredRect, centredLeft) << "frozen while full screen";
  // The settings keep that normal rectangle together with the full screen flag.
  EXPECT_EQ(window->placement().window(), centredLeft);
  EXPECT_TRUE(window->placement().fullscreen);

  // Leaving full screen puts back the frozen rectangle, and the client is 1280 wide again.
  window->setFullscreen(false);
  EXPECT_FALSE(native->isFullscreen);
  EXPECT_EQ(native->frame, centredLeft);
  events = window->pump();
  EXPECT_TRUE(events.resized);
  EXPECT_TRUE(events.monitorChanged);
  EXPECT_EQ(window->clientWidth, 1280);
}

TEST_F(WindowTest, FullScreenFromMaximisedComesBackToTheNormalRectangle) {
  std::unique_ptr<Win32Window> window = make();
  native->place({100, 100, 900, 700});
  window->pump();
  // Maximised to the work area, the window keeps {100, 100, 900, 700} as its normal rectangle.
  // Full screen first restores it from maximised, so leaving full screen comes back to that
  // rectangle and not to the maximised one.
  native->isMaximised = true;
  native->place({0, 0, 1920, 1040});
  window->pump();
  EXPECT_EQ(window->restoredRect, (Rect{100, 100, 900, 700})) << "a maximised window is not remembered";
  window->setFullscreen(true);
  EXPECT_FALSE(native->isMaximised) << "restored first";
  window->setFullscreen(false);
  EXPECT_EQ(native->frame, (Rect{100, 100, 900, 700}));
}

TEST_F(WindowTest, LeavingFullScreenAfterItsMonitorWentAway) {
  WindowPlacement saved;
  saved.setWindow({2000, 100, 2800, 700});
  std::unique_ptr<Win32Window> window = make(saved);
  window->setFullscreen(true);
  EXPECT_EQ(native->frame, rightBounds);
  // Dropping the right monitor and posting the change makes the full screen window move to the
  // monitor that is left.
  system->monitorList.pop_back();
  native->post({.kind = Kind::monitorsChanged});
  EXPECT_TRUE(window->pump().monitorChanged);
  EXPECT_EQ(native->frame, leftBounds) << "full screen follows to the monitor that is left";
  window->setFullscreen(false);
  // 800 x 600 less the frame, centred in the remaining work area.
  EXPECT_EQ(native->frame, (Rect{560, 220, 1360, 820}));
}

TEST_F(WindowTest, SpanCoversEveryMonitorAndRepeatOnlyRedraws) {
  std::unique_ptr<Win32Window> window = make();
  // setSpan's second argument is repeat. Span alone changes nothing until the window is full
  // screen.
  window->setSpan(true, false);
  EXPECT_EQ(native->frame, centredLeft) << "span waits for full screen";
  window->setFullscreen(true);
  EXPECT_EQ(native->frame, (Rect{0, 0, 3200, 1080}));
  EXPECT_TRUE(native->fullscreenAllMonitors);
  EXPECT_TRUE(window->repeatTiles().empty());
  window->pump();

  const int placed = native->placeCount;
  // Repeat changes only the drawing: the window is not placed again, yet the pump reports a resize
  // so the picture is drawn again.
  window->setSpan(true, true);
  EXPECT_EQ(native->placeCount, placed) << "repeat alone does not move the window";
  WindowEvents events = window->pump();
  EXPECT_TRUE(events.resized);
  EXPECT_FALSE(events.monitorChanged);
  // With the union starting at 0, 0, the tiles are the two monitors' own bounds.
  const std::vector<Rect> tiles = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  EXPECT_EQ(window->repeatTiles(), tiles);

  // A third monitor: the spanning window grows to the new union.
  system->monitorList.push_back({"DP-3", {-1024, 0, 0, 768}, {}, 1, false, 0});
  native->post({.kind = Kind::monitorsChanged});
  window->pump();
  EXPECT_EQ(native->frame, (Rect{-1024, 0, 3200, 1080}));
  // Tiles are the monitors' bounds measured from the union's top left. With the union starting at
  // x -1024, every left edge moves right by 1024: DP-1 becomes 1024..2944, HDMI-1 2944..4224 and
  // DP-3 0..1024.
  const std::vector<Rect> threeTiles = {{1024, 0, 2944, 1080}, {2944, 0, 4224, 1024}, {0, 0, 1024, 768}};
  EXPECT_EQ(window->repeatTiles(), threeTiles);

  // Span off while still full screen goes back to the left monitor's bounds, which is a monitor
  // change.
  window->setSpan(false, false);
  EXPECT_EQ(native->frame, leftBounds);
  EXPECT_TRUE(window->pump().monitorChanged);
}

TEST_F(WindowTest, ANormalWindowStaysUnlessItCannotBeGraspedAnyMore) {
  WindowPlacement saved;
  saved.setWindow({2000, 100, 2800, 700});
  std::unique_ptr<Win32Window> window = make(saved);
  window->pump();
  // A monitor added leaves a normal window where it is, though the change is still reported.
  system->monitorList.push_back({"DP-3", {-1024, 0, 0, 768}, {}, 1, false, 0});
  native->post({.kind = Kind::monitorsChanged});
  EXPECT_TRUE(window->pump().monitorChanged);
  EXPECT_EQ(native->frame, saved.window());
  // After the push_back the list is DP-1, HDMI-1, DP-3, so erasing the second entry removes
  // HDMI-1. The window at x 2000..2800 then lies on no monitor, so it is centred in the primary's
  // work area with its 800 x 600 kept: (1920 - 800) / 2 = 560 and (1040 - 600) / 2 = 220.
  system->monitorList.erase(system->monitorList.begin() + 1);
  native->post({.kind = Kind::monitorsChanged});
  window->pump();
  EXPECT_EQ(native->frame, (Rect{560, 220, 1360, 820}));
}

TEST_F(WindowTest, PlacementForTheSettings) {
  std::unique_ptr<Win32Window> window = make();
  // A window scale of 2 gives 2 x 96 = 192 DPI in the settings.
  native->windowScale = 2;
  native->place({100, 100, 900, 700});
  window->pump();
  WindowPlacement kept = window->placement();
  EXPECT_FALSE(kept.fullscreen);
  EXPECT_EQ(kept.window(), (Rect{100, 100, 900, 700}));
  EXPECT_EQ(kept.dpi, 192u);
  native->isMinimised = true;
  native->place({0, 1000, 160, 1030});
  window->pump();
  kept = window->placement();
  EXPECT_EQ(kept.window(), (Rect{100, 100, 900, 700})) << "a minimised window keeps its normal rectangle";
  native->isMinimised = false;
  // Span and repeat set before going full screen are kept with it, and the monitor named is the
  // one under the window.
  window->setSpan(true, true);
  window->setFullscreen(true);
  kept = window->placement();
  EXPECT_TRUE(kept.fullscreen && kept.span && kept.repeat);
  EXPECT_EQ(kept.monitor, "DP-1");
  window->liveWallpaper = true;
  window->fullscreenBeforeBackdrop = false;
  EXPECT_FALSE(window->placement().fullscreen) << "the live wallpaper keeps the state from before it";
}

// A window the person left running off the work area (under the panel here) stays where it stands, but the
// settings keep it fitted back onto the work area, its size kept, as the next start would open it.
TEST_F(WindowTest, AWindowRunningOffTheWorkAreaIsKeptFittedBack) {
  std::unique_ptr<Win32Window> window = make();
  native->place({1000, 700, 1800, 1300});
  window->pump();
  EXPECT_EQ(native->frame, (Rect{1000, 700, 1800, 1300}));
  // The window is 600 tall and the work area ends at 1040, so the kept rectangle moves up to top
  // 440, with its left and width unchanged.
  EXPECT_EQ(window->placement().window(), (Rect{1000, 440, 1800, 1040}));
}

// Placed by the program, the normal window is remembered at the rectangle asked for, also while the display
// server has not yet answered: full screen entered then comes back to it, and the settings keep it.
TEST_F(WindowTest, APlacingNotYetAnsweredIsTheRectangleToComeBackTo) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  window->setFullscreen(true);
  window->pump();
  // From here the scripted display holds each placing back, so the frame does not follow at once.
  native->answersLate = true;
  window->setFullscreen(false);
  EXPECT_EQ(native->frame, leftBounds) << "not yet answered";
  EXPECT_EQ(window->placement().window(), centredLeft);
  // Entering full screen again before the answer must not take leftBounds as the normal rectangle,
  // so coming back still uses centredLeft.
  window->setFullscreen(true);
  window->pump();
  window->setFullscreen(false);
  window->pump();
  EXPECT_EQ(native->frame, centredLeft);
}

// Taken off the screen (as at the end, while work still runs), the window manager lets the window go: its frame
// goes and the bare window stands where the frame stood, and a slow program reads the placement only after
// that. The settings keep the window as it stood in its frame, also a move not yet pumped, or every start
// would open it smaller by the frame.
TEST_F(WindowTest, AWindowTakenOffTheScreenKeepsTheRectangleOfItsFrame) {
  WindowPlacement saved;
  saved.setWindow(centredLeft);
  const Rect moved{400, 200, 1696, 979};
  // Run twice: once as opened, and once after a move that the pump has not yet taken in.
  for (const bool movedFirst : {false, true}) {
    SCOPED_TRACE(movedFirst ? "moved just before" : "untouched");
    std::unique_ptr<Win32Window> window = make(saved);
    window->pump();
    if (movedFirst) native->place(moved);
    const Rect framed = native->frame;
    window->hide();
    // The frame is gone: the bare window keeps its top left and loses 16 across and 59 down, the
    // size of the frame.
    native->frame = {framed.left, framed.top, framed.right - 16, framed.bottom - 59};
    native->post({.kind = Kind::moved});
    window->pump();
    EXPECT_EQ(window->placement().window(), framed);
    EXPECT_EQ(window->restoredRect, framed);
  }
}

TEST_F(WindowTest, SurfaceSide) {
  std::unique_ptr<Win32Window> window = make();
  // Before any pump, the surface already has the client size.
  EXPECT_EQ(window->pixelSize(), (PixelSize{1280, 720}));
  window->pump();
  post(*window, {resized(1280, 720, true)});
  EXPECT_EQ(window->pixelSize(), (PixelSize{0, 0}));
  EXPECT_FALSE(window->keepingAwake) << "nothing to keep the display on for";
  // A zero side makes the whole size zero.
  post(*window, {resized(20000, 0)});
  EXPECT_EQ(window->pixelSize(), (PixelSize{0, 0}));
  post(*window, {resized(20000, 300)});
  // A side above 16384 is clamped to 16384, and the other side is kept.
  EXPECT_EQ(window->pixelSize(), (PixelSize{16384, 300}));
  EXPECT_TRUE(window->keepingAwake);

  // The DPI is 96 times the scale: 96 at scale 1, and 192 once both the window and the monitor
  // report 2.
  EXPECT_EQ(window->describe(), "an X11 window on DP-1 at 96 DPI");
  native->windowScale = 2;
  system->monitorList[0].scale = 2;
  window->setFullscreen(true);
  EXPECT_EQ(window->describe(), "an X11 window on DP-1 at 192 DPI, full screen");

  std::string why;
  // With no instance no surface can be made, and why is filled in.
  EXPECT_EQ(window->makeSurface(VK_NULL_HANDLE, why), VK_NULL_HANDLE);
  EXPECT_FALSE(why.empty());
}

TEST_F(WindowTest, RefreshRateOfTheMonitorUnderTheWindow) {
  std::unique_ptr<Win32Window> window = make();
  // 59940 thousandths of a hertz give 59.94; moved onto HDMI-1 the rate reads 75, and a rate of 0
  // stays 0.
  EXPECT_NEAR(window->refreshRate(), 59.94, 1e-9);
  native->place({2000, 100, 2800, 700});
  EXPECT_DOUBLE_EQ(window->refreshRate(), 75);
  system->monitorList[1].refreshMilliHz = 0;
  EXPECT_EQ(window->refreshRate(), 0) << "an unknown rate";
}

TEST_F(WindowTest, MonitorsUnderTheWindow) {
  std::unique_ptr<Win32Window> window = make();
  // Only the monitors the frame meets count: one while the window sits inside the left monitor,
  // and two once it crosses x = 1920, with HDMI-1 listed second.
  EXPECT_EQ(window->monitorsUnder().size(), 1u);
  native->place({1800, 100, 2200, 700});
  const std::vector<MonitorInfo> under = window->monitorsUnder();
  ASSERT_EQ(under.size(), 2u);
  EXPECT_EQ(under[1].name, "HDMI-1");
  native->place({1920, 100, 2200, 700});
  EXPECT_EQ(window->monitorsUnder().size(), 1u) << "touching an edge is not meeting";
}

TEST_F(WindowTest, AnIdlePointerHidesInFullScreenOnly) {
  std::unique_ptr<Win32Window> window = make();
  // hideIdleCursor is given the current time, and outside full screen it leaves the pointer shown.
  window->hideIdleCursor(4);
  EXPECT_FALSE(window->cursorHidden) << "not full screen";
  window->hideIdleCursor(10);
  post(*window, {{.kind = Kind::pointerMoved}});
  window->setFullscreen(true);
  // The move was stamped 10, the last time given to hideIdleCursor. At 12.9 the pointer has been
  // still for too short a while, and at 13, 3 later, it may hide.
  window->hideIdleCursor(12.9);
  EXPECT_FALSE(window->cursorHidden);
  native->hasFocus = false;
  window->hideIdleCursor(13);
  EXPECT_FALSE(window->cursorHidden) << "another window has the keyboard";
  native->hasFocus = true;
  window->hideIdleCursor(13);
  EXPECT_TRUE(window->cursorHidden);
  EXPECT_TRUE(native->pointerHidden);

  post(*window, {{.kind = Kind::pointerMoved}});
  EXPECT_FALSE(window->cursorHidden);
  EXPECT_FALSE(native->pointerHidden);
  // The move is stamped with the latest time seen, 13, so 15 is too soon and 16 hides the pointer
  // again.
  EXPECT_EQ(window->lastPointerMove, 13);
  window->hideIdleCursor(15);
  EXPECT_FALSE(window->cursorHidden);
  window->hideIdleCursor(16);
  EXPECT_TRUE(window->cursorHidden);
  window->setFullscreen(false);
  EXPECT_FALSE(native->pointerHidden) << "shown again on leaving full screen";
}

TEST_F(WindowTest, TheWindowDestroyedWithTheDesktopIsLostNotEnded) {
  std::unique_ptr<Win32Window> window = make();
  window->pump();
  // A desktop host stands for being on the desktop, so the native window vanishing counts as lost
  // with the desktop, not as an end.
  window->desktopHost = 42;
  native->vanish();
  const WindowEvents events = window->pump();
  EXPECT_TRUE(events.windowLost);
  EXPECT_TRUE(events.desktopLost);
  EXPECT_FALSE(events.destroyed);
  EXPECT_TRUE(window->liveWallpaper);
  EXPECT_TRUE(window->windowGone);
  EXPECT_EQ(window->window, nullptr);
  EXPECT_TRUE(window->checkWindows());
  // The settings still give the normal rectangle kept before the window went.
  EXPECT_TRUE(window->placement().window() == window->restoredRect);
}

// A web address goes to the desktop's browser for the picture's window; behind the desktop's icons that
// window cannot be a parent. A refusal is told in the log with the desktop's reason.
TEST_F(WindowTest, AnAddressIsHandedToTheBrowser) {
  std::unique_ptr<Win32Window> window = make();
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(window->openAddress("https://sonorelume.app/"));
  // With a desktop host and the live wallpaper on, the browser is asked with no parent window, as
  // the expected list shows.
  window->desktopHost = 42;
  window->liveWallpaper = true;
  EXPECT_TRUE(window->openAddress("https://example.org/"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "help: https://sonorelume.app/ handed to the desktop's browser\n"
            "help: https://example.org/ handed to the desktop's browser\n");
  const std::vector<std::pair<std::string, const os::NativeWindow*>> expected{
      {"https://sonorelume.app/", native}, {"https://example.org/", nullptr}};
  EXPECT_EQ(system->openedAddresses, expected);

  // On a refusal from the system, openAddress returns false, gives the reason on standard error,
  // and records no address.
  system->browserRefusal = "No application is registered as handling this file";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(window->openAddress("https://sonorelume.app/"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "help: the desktop's browser did not open https://sonorelume.app/: No application is registered as "
            "handling this file\n");
  EXPECT_EQ(system->openedAddresses.size(), 2u);
}

TEST_F(WindowTest, DestroyIsSafeTwice) {
  std::unique_ptr<Win32Window> window = make();
  // Destroying drops the native window and lets the display sleep again.
  window->destroy();
  EXPECT_EQ(window->window, nullptr);
  EXPECT_FALSE(system->displayKeptAwake);
  window->destroy();
  // A second destroy does nothing, and the last size is still reported.
  EXPECT_EQ(window->pixelSize(), (PixelSize{1280, 720}));
}

}  // namespace
}  // namespace lum::win
