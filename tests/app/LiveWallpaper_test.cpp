// The live wallpaper as the shell runs it, end to end over a scripted window system, desktop and power
// services: the switch writes the marker, the loop's calls around the pump follow a desktop that goes and comes
// back, a window manager that starts again and a computer that goes on battery, each with its line.
#include "app/LiveWallpaper.h"

#include <gtest/gtest.h>

#include "os/ScriptedDesktopWindows.h"
#include "os/ScriptedWindowSystem.h"
#include "testing/ScriptedDesktop.h"
#include "testing/TempFolder.h"
#include "win/BackdropMarker.h"

namespace lum::win {
namespace {

constexpr std::uint64_t iconsWindow = 20;

class ScriptedPower final : public os::PowerSource {
 public:
  explicit ScriptedPower(const bool& onBattery) : onBattery_(onBattery) {}
  os::PowerReadings read() override { return {true, onBattery_, false, ""}; }

 private:
  const bool& onBattery_;
};

class LiveWallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto system = std::make_unique<os::ScriptedWindowSystem>();
    system->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1, true, 60000}};
    std::string why;
    window = Win32Window::create(std::move(system), {"Sonorelume", {}}, why);
    ASSERT_NE(window, nullptr) << why;
    auto scripted = std::make_unique<os::ScriptedDesktopWindows>();
    desktop = scripted.get();
    testing::scriptIconsDesktop(*desktop, 1, iconsWindow);
    live = std::make_unique<LiveWallpaper>(*window, temp.path(), std::move(scripted),
                                           std::make_unique<ScriptedPower>(onBattery), WallpaperHooks{}, ShellHooks{});
  }

  // One loop turn's live wallpaper work at `now`, answering the lines it wrote.
  std::string turn(double now) {
    ::testing::internal::CaptureStdout();
    live->beforePump();
    const WindowEvents events = window->pump();
    std::string why;
    EXPECT_TRUE(live->afterPump(events, now, why)) << why;
    return ::testing::internal::GetCapturedStdout();
  }
  bool marked() const { return testing::exists(backdropMarkerPath(temp.path())); }

  testing::TempFolder temp;
  bool onBattery = false;
  std::unique_ptr<Win32Window> window;
  os::ScriptedDesktopWindows* desktop = nullptr;
  std::unique_ptr<LiveWallpaper> live;
};

TEST_F(LiveWallpaperTest, FollowsTheDesktopTheWindowManagerAndThePower) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(live->switchBackdrop(true, 0, SwitchCause::person));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "backdrop: the desktop's own window, below its icons\n");
  EXPECT_TRUE(marked());
  EXPECT_EQ(turn(0), "backdrop: every picture\n");
  EXPECT_EQ(turn(0.6), "");

  desktop->remove(iconsWindow);
  EXPECT_EQ(turn(1.2),
            "backdrop: the desktop ended (the desktop program or the window manager restarted or stopped); the "
            "picture kept out of sight and paused until the desktop is back\n"
            "backdrop: paused, nothing of it seen: the desktop is gone (the desktop program or the window manager "
            "ended)\n");
  EXPECT_FALSE(marked());

  desktop->add(testing::desktopWindow(25));
  EXPECT_EQ(turn(2.2), "") << "seen once";
  EXPECT_EQ(turn(3.2),
            "backdrop: back on the new desktop: the desktop's own window, below its icons\n"
            "backdrop: every picture\n")
      << "seen for a second";
  EXPECT_TRUE(marked());

  desktop->desktop.windowManager = 50;
  EXPECT_EQ(turn(4), "backdrop: the window manager was started again; the tray icon put back\n");

  onBattery = true;
  EXPECT_EQ(turn(5), "backdrop: slow, on battery: on battery, or the battery saver on\n");

  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(live->switchBackdrop(false, 6, SwitchCause::person));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "backdrop: left; the desktop as it was\n");
  EXPECT_FALSE(marked());
  EXPECT_FALSE(live->isLiveWallpaper());
}

}  // namespace
}  // namespace lum::win
