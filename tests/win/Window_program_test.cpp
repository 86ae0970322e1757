// The main window for real: a GTK window on the X display the tests run under (Xvfb, no window manager),
// checked through the window's own answers and the X server's view of it (xwininfo). Skipped without a
// display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include <errno.h>
#include <unistd.h>

#include "os/VirtualKeys.h"
#include "testing/TempFolder.h"
#include "win/ControlsMenus.h"
#include "win/RectPrinting.h"
#include "win/Win32Window.h"
#include "win/X11Poke.h"

namespace lum::win {
namespace {

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
  }

  // Each window has a title of its own, so that tests running side by side on one display find their own.
  std::unique_ptr<Win32Window> open(const WindowPlacement& placement = {}) {
    static int opened = 0;
    title = "Sonorelume " + std::to_string(::getpid()) + "-" + std::to_string(++opened);
    std::string why;
    std::unique_ptr<Win32Window> window = Win32Window::create({title, placement}, why);
    EXPECT_NE(window, nullptr) << why;
    return window;
  }

  // Pumps until `done` holds, at most `seconds`, gathering what the pumps reported.
  bool pumpUntil(Win32Window& window, const std::function<bool()>& done, int seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      WindowEvents events = window.pump();
      seen.quit |= events.quit;
      seen.resized |= events.resized;
      seen.monitorChanged |= events.monitorChanged;
      seen.destroyed |= events.destroyed;
      seen.exposed |= events.exposed;
      seen.keys.insert(seen.keys.end(), events.keys.begin(), events.keys.end());
      seen.commands.insert(seen.commands.end(), events.commands.begin(), events.commands.end());
      if (done()) return true;
      waitForInput(20);
    }
    return false;
  }

  // Where the window opens with nothing saved, by the same rules on the monitors the display has now.
  static Rect expectedStart(const Win32Window& window) {
    return startRect({}, monitorInfos(window.system->monitors()), window.system->frameInsets()).rect;
  }

  WindowEvents seen;
  std::string title;
};

TEST_F(RealWindow, OpensCentredWithItsClassAndAnswersForItsMonitor) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  const Rect expected = expectedStart(*window);
  ASSERT_TRUE(pumpUntil(*window, [&] {
    return window->window->frameRect() == expected && window->clientWidth == expected.right - expected.left;
  })) << "at " << ::testing::PrintToString(window->window->frameRect()) << ", expected "
      << ::testing::PrintToString(expected);
  EXPECT_EQ(window->placement().window(), expected);
  EXPECT_EQ(window->restoredRect, expected);
  EXPECT_EQ(window->pixelSize(), (PixelSize{static_cast<std::uint32_t>(expected.right - expected.left),
                                            static_cast<std::uint32_t>(expected.bottom - expected.top)}));

  const std::string line = serverLine(title);
  EXPECT_NE(line.find(": (\"sonorelume\" \"SonorelumeWindow\")"), std::string::npos) << line;
  const std::string geometry = std::to_string(expected.right - expected.left) + "x" +
                               std::to_string(expected.bottom - expected.top) + "+" + std::to_string(expected.left) +
                               "+" + std::to_string(expected.top);
  EXPECT_NE(line.find(geometry), std::string::npos) << line << " should be at " << geometry;

  // Xvfb may report no refresh rate at all; the answer is then 0, never a guess.
  const std::vector<os::MonitorDescription> monitors = window->system->monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_EQ(window->refreshRate(), refreshRateFromMilliHz(monitors[0].refreshMilliHz));
  EXPECT_GE(window->refreshRate(), 0);
  EXPECT_EQ(window->describe(), "an X11 window on " + monitors[0].name + " at 96 DPI");
  EXPECT_EQ(window->monitorsUnder().size(), 1u);
}

TEST_F(RealWindow, ResizingIsReportedAndThePlacementComesBack) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  const Rect moved{100, 120, 740, 600};
  window->window->place(moved);
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->clientWidth == 640 && window->window->frameRect() == moved; }))
      << ::testing::PrintToString(window->window->frameRect()) << " " << window->clientWidth << "x"
      << window->clientHeight;
  EXPECT_TRUE(seen.resized);
  EXPECT_EQ(window->clientHeight, 480);
  const WindowPlacement kept = window->placement();
  EXPECT_EQ(kept.window(), moved);
  EXPECT_EQ(kept.dpi, 96u);
  window.reset();

  std::unique_ptr<Win32Window> again = open(kept);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(pumpUntil(*again, [&] { return again->window->frameRect() == moved && again->clientWidth == 640; }))
      << ::testing::PrintToString(again->window->frameRect());
}

TEST_F(RealWindow, FullScreenCoversTheMonitorAndComesBack) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  const Rect normal = expectedStart(*window);
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->window->frameRect() == normal; }));
  const Rect screen = window->system->monitors()[0].bounds;
  window->setFullscreen(true);
  EXPECT_TRUE(pumpUntil(*window, [&] {
    return window->window->frameRect() == screen && window->clientWidth == screen.right - screen.left &&
           window->clientHeight == screen.bottom - screen.top;
  })) << ::testing::PrintToString(window->window->frameRect());
  EXPECT_TRUE(seen.monitorChanged);
  EXPECT_EQ(window->describe().find(", full screen"), window->describe().size() - 13);

  window->setFullscreen(false);
  EXPECT_TRUE(pumpUntil(*window, [&] {
    return window->window->frameRect() == normal && window->clientWidth == normal.right - normal.left;
  })) << ::testing::PrintToString(window->window->frameRect());
}

TEST_F(RealWindow, OpensFullScreenWhenItWasLeftSo) {
  WindowPlacement saved;
  saved.fullscreen = true;
  saved.setWindow({50, 60, 690, 540});
  std::unique_ptr<Win32Window> window = open(saved);
  ASSERT_NE(window, nullptr);
  const Rect screen = window->system->monitors()[0].bounds;
  EXPECT_TRUE(pumpUntil(*window, [&] { return window->window->frameRect() == screen; }))
      << ::testing::PrintToString(window->window->frameRect());
  EXPECT_TRUE(window->fullscreen);
  window->setFullscreen(false);
  EXPECT_TRUE(pumpUntil(*window, [&] {
    return window->window->frameRect() == saved.window() && window->clientWidth == 640;
  }))
      << ::testing::PrintToString(window->window->frameRect());
  EXPECT_EQ(window->clientWidth, 640);
}

TEST_F(RealWindow, TheCloseRequestIsAQuitAndTheWindowStays) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil(*window, [&] { return !serverWindowId(title).empty() && window->clientWidth > 0; }));
  ASSERT_TRUE(poke("close " + serverWindowId(title)));
  EXPECT_TRUE(pumpUntil(*window, [&] { return seen.quit; }));
  EXPECT_FALSE(seen.destroyed);
  EXPECT_TRUE(window->window->exists());
}

// The program hides its window and then blocks, waiting for a thread, with nothing pumping: the X server must
// see the window go without a pump.
TEST_F(RealWindow, HidingTakesTheWindowOffTheScreenWithoutAPump) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil(*window, [&] { return !serverWindowId(title).empty() && window->clientWidth > 0; }));
  const std::string id = serverWindowId(title);
  EXPECT_NE(commandOutput("xwininfo -id " + id).find("Map State: IsViewable"), std::string::npos);
  window->hide();
  EXPECT_NE(commandOutput("xwininfo -id " + id).find("Map State: IsUnMapped"), std::string::npos);
}

TEST_F(RealWindow, AHeldKeyIsOnePress) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->clientWidth > 0 && !serverWindowId(title).empty(); }));
  // Held past the keyboard's repeat delay, so the server sends repeats.
  const std::string id = serverWindowId(title);
  ASSERT_TRUE(poke("key " + id + " Right 900"));
  ASSERT_TRUE(poke("key " + id + " d 50"));
  EXPECT_TRUE(pumpUntil(*window, [&] { return seen.keys.size() >= 2; }));
  const std::vector<KeyPress> expected = {{os::vk::right, false, false}, {'D', false, false}};
  EXPECT_EQ(seen.keys, expected);
}

TEST_F(RealWindow, WaitingEndsWhenInputArrives) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->clientWidth > 0 && !serverWindowId(title).empty(); }));
  pumpUntil(*window, [] { return false; }, 1);
  // A close request sent a moment after the wait began ends it long before its time is up.
  const std::string id = serverWindowId(title);
  ASSERT_EQ(std::system(("(sleep 1; " + pokeCommand() + " close " + id + ") &").c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  waitForInput(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(pumpUntil(*window, [&] { return seen.quit; }));
}

// A person right-clicks the picture and walks the popup with the keyboard to a place of the first volume: the
// menu opens where the click was and the place's command comes out of the pump.
TEST_F(RealWindow, ARightClickOpensTheMenuAndAPlaceIsChosenFromIt) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  window->setMenuBar([] { return fullModel(2); });
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->clientWidth > 0 && !serverWindowId(title).empty(); }));
  pumpUntil(*window, [] { return false; }, 1);
  const Rect client = window->window->clientRect();
  const lum::testing::TempFolder folder;
  const std::string geometryFile = folder.file("menu-geometry.txt");
  const std::string clickAt = std::to_string(client.left + 200) + " " + std::to_string(client.top + 150);
  const std::string menuWindows = "--onlyvisible --classname '^" + std::string(program_invocation_short_name) + "$'";
  const std::string person =
      "(timeout 10 xdotool mousemove " + clickAt + " sleep 0.2 click 3; "
      "timeout 10 xdotool search --sync " + menuWindows + " windowfocus %1 getwindowgeometry --shell %1 "
      "> '" + geometryFile + "'; sleep 0.3; "
      "timeout 10 xdotool key p sleep 0.2 key Down Down Down sleep 0.2 key Right sleep 0.2 key Right sleep 0.2 "
      "key Down Return) >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(person.c_str()), 0);
  ASSERT_TRUE(pumpUntil(*window, [&] { return !seen.commands.empty(); }, 20));
  EXPECT_EQ(seen.commands, std::vector<std::int32_t>{3001});
  const std::string geometry = lum::testing::readFile(geometryFile);
  EXPECT_NE(geometry.find("X=" + std::to_string(client.left + 200) + "\n"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Y=" + std::to_string(client.top + 150) + "\n"), std::string::npos) << geometry;
}

// A menu closed over the picture uncovers it: the pump says so, since a paused program draws nothing by itself
// and would leave the menu's image on its picture.
TEST_F(RealWindow, AMenuClosedOverThePictureIsReportedAsUncovered) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  window->setMenuBar([] { return fullModel(2); });
  ASSERT_TRUE(pumpUntil(*window, [&] { return window->clientWidth > 0 && !serverWindowId(title).empty(); }));
  pumpUntil(*window, [] { return false; }, 1);
  seen.exposed = false;
  const Rect client = window->window->clientRect();
  const std::string clickAt = std::to_string(client.left + 200) + " " + std::to_string(client.top + 150);
  const std::string menuWindows = "--onlyvisible --classname '^" + std::string(program_invocation_short_name) + "$'";
  const std::string person = "(timeout 10 xdotool mousemove " + clickAt + " sleep 0.2 click 3; " +
                             "timeout 10 xdotool search --sync " + menuWindows + " windowfocus %1; sleep 0.3; " +
                             "timeout 10 xdotool key Escape) >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(person.c_str()), 0);
  EXPECT_TRUE(pumpUntil(*window, [&] { return seen.exposed; }, 20));
  EXPECT_TRUE(seen.commands.empty());
}

// The menu bar stands above the picture in the normal window, counted in the frame, and goes in full screen;
// a menu opened from it with Alt and its letter is filled from the model and its choice comes out of the pump.
TEST_F(RealWindow, TheMenuBarStandsAboveThePictureAndItsChoiceComesOut) {
  std::unique_ptr<Win32Window> window = open();
  ASSERT_NE(window, nullptr);
  window->setMenuBar([] { return fullModel(2); });
  const Rect expected = expectedStart(*window);
  const std::int32_t bar = window->system->frameInsets().top;
  EXPECT_GT(bar, 0);
  ASSERT_TRUE(pumpUntil(*window, [&] {
    return window->window->frameRect() == expected && window->clientHeight == expected.bottom - expected.top - bar;
  })) << window->clientWidth << "x" << window->clientHeight << " in " << ::testing::PrintToString(expected);
  EXPECT_EQ(window->window->clientRect().top, expected.top + bar);

  const std::string id = serverWindowId(title);
  const std::string person = "(sleep 0.5; timeout 10 xdotool windowfocus " + id +
                             " sleep 0.3 key alt+p sleep 0.5 key Down Return) >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(person.c_str()), 0);
  ASSERT_TRUE(pumpUntil(*window, [&] { return !seen.commands.empty(); }, 20));
  // The Places menu opens on its first entry (Add to Favorites); one step down is Next Place.
  EXPECT_EQ(seen.commands, std::vector<std::int32_t>{1300});

  window->setFullscreen(true);
  const Rect screen = window->system->monitors()[0].bounds;
  EXPECT_TRUE(pumpUntil(*window, [&] { return window->clientHeight == screen.bottom - screen.top; }))
      << window->clientHeight;
}

}  // namespace
}  // namespace lum::win
