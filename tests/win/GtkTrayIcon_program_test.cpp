// The tray icon for real: GTK's status icon on the X display the tests run under, without a tray and with a
// small tray of the test's own (TrayHost.py) that takes the icon in, clicked through synthetic input (xdotool).
// Skipped without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/GtkTrayIcon.h"
#include "os/GtkWindowSystem.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "win/TrayWindow.h"

namespace lum::os {
namespace {

using lum::testing::ChildProcess;

// The build keeps the tray beside the test programs.
std::string trayHost() { return lum::testing::buildFolder() + "/tests/TrayHost.py"; }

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

  // The icon's events gathered until one of `kind` arrives.
  bool eventArrives(TrayIcon& icon, TrayEvent::Kind kind, double seconds = 5) {
    return runUntil(
        [&] {
          for (const TrayEvent& event : icon.takeEvents()) {
            if (event.kind == kind) return true;
          }
          return false;
        },
        seconds);
  }

  // Clicks the icon's place in the tray with `button` until the icon reports `kind`: a tray takes a moment
  // after docking the icon before the icon is drawn and takes the pointer.
  bool clickArrives(TrayIcon& icon, int button, TrayEvent::Kind kind) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::system(("xdotool mousemove 108 108 click " + std::to_string(button)).c_str());
      if (eventArrives(icon, kind, 0.5)) return true;
    }
    return false;
  }

  WindowSystem* system = nullptr;
};

TEST_F(GtkTray, WithoutATrayTheIconIsMadeButNeverShown) {
  std::unique_ptr<TrayIcon> icon = makeGtkTrayIcon(win::trayTip, {});
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(runUntil([&] { return icon->shown(); }, 1));
}

TEST_F(GtkTray, ATrayShowsTheIconAndItsClicksArriveAsEvents) {
  ChildProcess tray("/usr/bin/python3", {trayHost(), "100", "100"}, {});
  ASSERT_TRUE(tray.started());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A logo larger than the icon, premultiplied amber, brought down to the icon's size.
  const PremultipliedPicture logo{std::vector<std::uint32_t>(64 * 64, 0xFFF29E38), 64, 64};
  std::unique_ptr<TrayIcon> icon = makeGtkTrayIcon(win::trayTip, logo);
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(runUntil([&] { return icon->shown(); }));
  EXPECT_TRUE(clickArrives(*icon, 1, TrayEvent::Kind::clicked));
  EXPECT_TRUE(clickArrives(*icon, 3, TrayEvent::Kind::menuAsked));
}

TEST_F(GtkTray, ATrayThatComesBackShowsTheIconAgainAndSaysSo) {
  std::unique_ptr<TrayIcon> icon;
  {
    ChildProcess first("/usr/bin/python3", {trayHost(), "100", "100"}, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    icon = makeGtkTrayIcon(win::trayTip, {});
    ASSERT_TRUE(runUntil([&] { return icon->shown(); }));
  }
  ASSERT_TRUE(runUntil([&] { return !icon->shown(); }));
  ChildProcess again("/usr/bin/python3", {trayHost(), "100", "100"}, {});
  EXPECT_TRUE(eventArrives(*icon, TrayEvent::Kind::trayBack));
  EXPECT_TRUE(icon->shown());
}

}  // namespace
}  // namespace lum::os
