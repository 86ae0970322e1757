// The tray icon for real: GTK's status icon on the X display the tests run under, without a tray and with a
// small tray of the test's own (TrayHost.py) that takes the icon in, clicked through synthetic input (xdotool).
// Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "os/GtkTrayIcon.h"
#include "os/GtkWindowSystem.h"
#include "testing/ChildProcess.h"
#include "win/TrayWindow.h"

namespace lum::os {
namespace {

using lum::testing::ChildProcess;

const std::string trayHost = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/TrayHost.py";

class GtkTray : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
    std::string why;
    static std::unique_ptr<WindowSystem> made = makeGtkWindowSystem(why);
    ASSERT_NE(made, nullptr) << why;
    system = made.get();
  }

  // Runs the toolkit's events until `done` holds, at most `seconds`.
  bool runUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      system->dispatchPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The tray's own events gathered until one of `kind` arrives.
  bool eventArrives(TrayIcon& icon, TrayEvent::Kind kind) {
    return runUntil([&] {
      for (const TrayEvent& event : icon.takeEvents()) {
        if (event.kind == kind) return true;
      }
      return false;
    });
  }

  WindowSystem* system = nullptr;
};

TEST_F(GtkTray, WithoutATrayTheIconIsMadeButNeverShown) {
  std::unique_ptr<TrayIcon> icon = makeGtkTrayIcon(win::trayTip);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(runUntil([&] { return icon->shown(); }, 1));
}

TEST_F(GtkTray, ATrayShowsTheIconAndItsClicksArriveAsEvents) {
  ChildProcess tray("/usr/bin/python3", {trayHost, "1700", "1000"}, {});
  ASSERT_TRUE(tray.started());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::unique_ptr<TrayIcon> icon = makeGtkTrayIcon(win::trayTip);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(runUntil([&] { return icon->shown(); }));
  EXPECT_EQ(std::system("xdotool mousemove 1716 1016 click 1"), 0);
  EXPECT_TRUE(eventArrives(*icon, TrayEvent::Kind::clicked));
  EXPECT_EQ(std::system("xdotool mousemove 1716 1016 click 3"), 0);
  EXPECT_TRUE(eventArrives(*icon, TrayEvent::Kind::menuAsked));
}

TEST_F(GtkTray, ATrayThatComesBackShowsTheIconAgainAndSaysSo) {
  std::unique_ptr<TrayIcon> icon;
  {
    ChildProcess first("/usr/bin/python3", {trayHost, "1700", "1000"}, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    icon = makeGtkTrayIcon(win::trayTip);
    ASSERT_TRUE(runUntil([&] { return icon->shown(); }));
  }
  ASSERT_TRUE(runUntil([&] { return !icon->shown(); }));
  ChildProcess again("/usr/bin/python3", {trayHost, "1700", "1000"}, {});
  EXPECT_TRUE(eventArrives(*icon, TrayEvent::Kind::trayBack));
  EXPECT_TRUE(icon->shown());
}

}  // namespace
}  // namespace lum::os
