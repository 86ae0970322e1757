// The shell's live wallpaper: the reason texts, the covering test, the slow pace, and the switch, the watch
// and the wait for a desktop over a scripted window side, checked through the lines they write.
#include <gtest/gtest.h>

#include "app/WallpaperSwitch.h"

namespace lum::win {
namespace {

// The work area is 40 pixels shorter than the screen, leaving room for a panel, and the right
// screen sits just past the left one's right edge, so the two together span 3840 pixels.
const Rect screen{0, 0, 1920, 1080};
const Rect workArea{0, 0, 1920, 1040};
const Rect rightScreen{1920, 0, 3840, 1080};

// Every monitor gets the same name and remaining fields; only its bounds and work area vary
// between cases.
MonitorInfo monitor(const Rect& bounds, const Rect& work) { return {"DP-1", bounds, work, 96, true}; }

// Only the rectangle and class name are set and every flag keeps its default, so each case below
// differs from a covering window by one field.
TopWindow top(const Rect& rect, const char* className) {
  TopWindow w;
  w.rect = rect;
  w.className = className;
  return w;
}

TEST(BackdropTexts, ReasonsFollowTheFindings) {
  EXPECT_EQ(withDetail("text", ""), "text");
  EXPECT_EQ(withDetail("text", "detail"), "text (detail)");
  struct Case {
    BackdropFindings findings;
    BackdropState state;
    const char* text;
  };
  // The texts show what each finding flag stands for: the first is the cover, the second full
  // screen, the third battery, the fourth the desktop gone, with the two strings as the cover and
  // full-screen details. The last two cases show that an every-picture or off state gives no
  // reason even with findings set.
  const Case cases[] = {
      {{false, false, false, true, "", ""},
       BackdropState::pausedUnseen,
       "the desktop is gone (the desktop program or the window manager ended)"},
      {{true, true, false, false, "by Editor", "kind"},
       BackdropState::pausedUnseen,
       "every monitor it is on covered by a window (by Editor), and a full-screen program or a presentation (kind)"},
      {{true, false, false, false, "by Editor", ""},
       BackdropState::pausedUnseen,
       "every monitor it is on covered by a window (by Editor)"},
      {{false, true, false, false, "", ""}, BackdropState::pausedUnseen, "a full-screen program or a presentation"},
      {{false, false, true, false, "", ""}, BackdropState::slowOnBattery, "on battery, or the battery saver on"},
      {{true, false, true, false, "by Editor", ""}, BackdropState::everyPicture, ""},
      {{}, BackdropState::off, ""},
  };
  // The expected text is streamed after the check so that a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(pauseReason(c.findings, c.state), c.text) << c.text;
  EXPECT_STREQ(backdropStateWord(BackdropState::off), "off");
  EXPECT_STREQ(backdropStateWord(BackdropState::everyPicture), "every picture");
  EXPECT_STREQ(backdropStateWord(BackdropState::slowOnBattery), "slow, on battery");
  EXPECT_STREQ(backdropStateWord(BackdropState::pausedUnseen), "paused, nothing of it seen");
}

TEST(BackdropCover, OnlyOpaqueForeignWindowsOverTheWholeWorkAreaCover) {
  const std::vector<MonitorInfo> one{monitor(screen, workArea)};
  const TopWindow maximised = top(workArea, "Editor");
  struct Case {
    const char* name;
    TopWindow window;
    bool covers;
  };
  // Each copy changes one flag of the maximised window, so a case that does not cover fails only
  // because of that flag.
  TopWindow minimised = maximised;
  minimised.minimised = true;
  TopWindow ours = maximised;
  ours.ours = true;
  TopWindow shell = maximised;
  shell.shell = true;
  TopWindow seeThrough = maximised;
  seeThrough.seeThrough = true;
  TopWindow cloaked = maximised;
  cloaked.cloaked = true;
  const Case cases[] = {
      {"a maximised window: the work area leaves the panel out", maximised, true},
      {"a window over the whole monitor", top(screen, "Player"), true},
      {"a window short of the work area by one pixel", top({0, 0, 1920, 1039}, "Editor"), false},
      {"a minimised window", minimised, false},
      {"our own window", ours, false},
      {"the desktop's own window", shell, false},
      {"an overlay one sees through", seeThrough, false},
      {"a cloaked window", cloaked, false},
  };
  // Each case is checked against one monitor whose work area is 0,0 to 1920,1040.
  for (const Case& c : cases) EXPECT_EQ(coveredEverywhere(screen, one, {c.window}), c.covers) << c.name;

  EXPECT_FALSE(coveredEverywhere(screen, one, {})) << "no windows listed";
  EXPECT_FALSE(coveredEverywhere(screen, {}, {maximised})) << "on no monitor";
  const std::vector<MonitorInfo> two{monitor(screen, workArea), monitor(rightScreen, rightScreen)};
  const Rect spanned{0, 0, 3840, 1080};
  // A window spanning both monitors counts as covered only when each monitor under it is covered;
  // the maximised window covers only the left one.
  EXPECT_FALSE(coveredEverywhere(spanned, two, {maximised})) << "one of two spanned monitors";
  // The covering windows may come in any order: the right monitor's window is listed before the
  // left one's.
  EXPECT_TRUE(coveredEverywhere(spanned, two, {top(rightScreen, "Video"), maximised}));
  // The covering window is named by its class, by "a window" when the class is empty, by the first
  // listed when several cover, and by an empty string when none does.
  EXPECT_EQ(coveringWindow(workArea, {top(screen, "")}), "a window");
  EXPECT_EQ(coveringWindow(workArea, {top(screen, "First"), top(screen, "Second")}), "First");
  EXPECT_EQ(coveringWindow(workArea, {top({0, 0, 10, 10}, "Small")}), "");
}

// Each divisor keeps the picture rate at or below twenty: 60 Hz over 3 is 20, 41 Hz over 3 is
// about 13.7 because over 2 it would be 20.5, 40 Hz over 2 is 20, and 20 Hz over 1 is 20. A zero
// or negative rate falls back to a divisor of 3.
TEST(BackdropPace, OneNewPictureAtMostTwentyTimesASecond) {
  const std::pair<double, unsigned> cases[] = {{0, 3},  {60, 3}, {144, 3}, {59.94, 3}, {50, 3}, {41, 3},
                                               {40, 2}, {30, 2}, {25, 2},  {20, 1},    {10, 1}, {-5, 3}};
  for (const auto& [hz, divisor] : cases) EXPECT_EQ(slowDivisor(hz), divisor) << hz;
}

// The window and the desktop as the test sets them.
class ScriptedSide final : public BackdropSide {
 public:
  // The mode is recorded even on a refusal, and a refusal leaves the behind and waiting flags
  // unchanged.
  bool setLiveWallpaper(bool on, std::string& why, int mode) override {
    modes.push_back(mode);
    if (!refusal.empty()) {
      why = refusal;
      return false;
    }
    behind = on;
    waiting = false;
    return true;
  }
  bool behindIcons() const override { return behind; }
  bool outOfSight() const override { return waiting; }
  // The kind is 1 while the window is behind the icons or waiting and 0 otherwise; the wait tests
  // rely on it to set the kind recorded at the loss.
  std::uint8_t desktopKind() const override { return behind || waiting ? 1 : 0; }
  // The comma operator counts the call and always reports that nothing changed.
  bool followMonitors() override { return ++follows, false; }
  Rect windowRect() const override { return screen; }
  std::vector<MonitorInfo> monitorsUnder() const override { return {monitor(screen, workArea)}; }
  std::vector<TopWindow> topWindows() const override { return windows; }
  FullScreenState fullScreenInFront() const override { return front; }
  bool onBatteryOrSaver() override { return battery; }
  double refreshRate() const override { return 60; }
  // The reason is overwritten even on success, with an empty string.
  bool remake(std::string& why) override {
    why = remakeRefusal;
    return remakeRefusal.empty();
  }
  // A successful look puts the window back behind the icons and ends the waiting, as a real
  // desktop found again would.
  bool lookForDesktop(std::string& why) override {
    ++looks;
    if (!lookRefusal.empty()) {
      why = lookRefusal;
      return false;
    }
    waiting = false;
    behind = true;
    return true;
  }
  std::uint8_t findDesktopKind() const override { return found; }
  void markBackdrop(bool covering) override { marks.push_back(covering); }

  // Tests set these fields directly between calls to script what the window side reports.
  std::string refusal;
  std::string remakeRefusal;
  std::string lookRefusal;
  bool behind = false;
  bool waiting = false;
  bool battery = false;
  std::uint8_t found = 0;
  int follows = 0;
  int looks = 0;
  std::vector<TopWindow> windows;
  FullScreenState front;
  std::vector<int> modes;
  std::vector<bool> marks;
};

class BackdropSwitch : public ::testing::Test {
 protected:
  // The three callbacks record each kept choice, count tile updates and sum the seconds handed to
  // the cycling clock; the fourth hook is left null.
  BackdropSwitch()
      : backdrop(side, {[this](bool on) { kept.push_back(on); }, [this] { ++tiles; },
                        [this](double seconds) { cycled += seconds; }, nullptr}) {}

  // The lines an action writes.
  template <typename Action>
  std::string lines(Action action) {
    ::testing::internal::CaptureStdout();
    // Anything the action prints to standard output is captured and returned, so each expectation
    // compares the exact lines written.
    action();
    return ::testing::internal::GetCapturedStdout();
  }
  std::string checkAt(double now) {
    return lines([&] { backdrop.check(now); });
  }

  // The side is declared before the switch because the switch's constructor receives it, and
  // members are built in declaration order.
  ScriptedSide side;
  WallpaperSwitch backdrop;
  std::vector<bool> kept;
  int tiles = 0;
  double cycled = 0;
};

TEST_F(BackdropSwitch, SwitchesOnAndOffWithItsLinesMarkerAndSettings) {
  EXPECT_EQ(lines([&] { backdrop.switchBackdrop(true, 1, SwitchCause::person); }),
            "backdrop: the desktop's own window, below its icons\n");
  EXPECT_TRUE(backdrop.watch.active);
  EXPECT_EQ(backdrop.watch.state, BackdropState::everyPicture);
  EXPECT_EQ(side.marks, std::vector<bool>{true});
  EXPECT_EQ(kept, std::vector<bool>{true});
  EXPECT_EQ(tiles, 1);
  // The first check prints the state once; an unchanged state at the next check prints nothing.
  EXPECT_EQ(checkAt(1), "backdrop: every picture\n") << "the first check";
  EXPECT_EQ(checkAt(2), "") << "nothing changed, nothing written";

  EXPECT_EQ(lines([&] { backdrop.switchBackdrop(false, 2, SwitchCause::ending); }),
            "backdrop: left; the desktop as it was\n");
  EXPECT_FALSE(backdrop.watch.active);
  EXPECT_EQ(backdrop.watch.state, BackdropState::off);
  EXPECT_EQ(side.marks, (std::vector<bool>{true, false}));
  // Switching off because the program ends marks the desktop again but leaves the saved choice on
  // for the next start.
  EXPECT_EQ(kept, std::vector<bool>{true}) << "the saved choice stays on at the end";
  EXPECT_EQ(side.modes, (std::vector<int>{0, 2}));
}

TEST_F(BackdropSwitch, ARefusedSwitchChangesNothingButTheNotice) {
  // With a refusal, only the notice's reason and time change: no mark, no kept choice, and the
  // watch stays inactive.
  side.refusal = "There is no monitor to draw the live wallpaper on.";
  EXPECT_EQ(lines([&] { EXPECT_FALSE(backdrop.switchBackdrop(true, 5, SwitchCause::person)); }),
            "backdrop: not made: There is no monitor to draw the live wallpaper on.\n");
  EXPECT_EQ(backdrop.notice.reason, side.refusal);
  EXPECT_EQ(backdrop.notice.since, 5);
  EXPECT_FALSE(backdrop.watch.active);
  EXPECT_TRUE(side.marks.empty());
  EXPECT_TRUE(kept.empty());
}

TEST_F(BackdropSwitch, AWindowOverTheOnlyMonitorPausesThePictureAfterASecond) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  EXPECT_EQ(checkAt(0), "backdrop: every picture\n");
  // The cover is first seen at 10; the check at 10.2 is skipped, 10.5 is still under a second of
  // cover, and 11 is the first check a full second later, so only it pauses.
  side.windows = {top(workArea, "Editor")};
  EXPECT_EQ(checkAt(10), "");
  EXPECT_EQ(checkAt(10.2), "") << "checked at most twice a second";
  EXPECT_EQ(checkAt(10.5), "");
  EXPECT_EQ(checkAt(11),
            "backdrop: paused, nothing of it seen: every monitor it is on covered by a window (by Editor)\n");
  EXPECT_EQ(checkAt(11.5), "");
  // The monitors are followed at each check, and this side reports that nothing changed.
  EXPECT_GT(side.follows, 0) << "the monitors followed at each check";
  side.windows.clear();
  EXPECT_EQ(checkAt(12), "backdrop: every picture\n");
}

TEST_F(BackdropSwitch, AFullScreenProgramForLessThanASecondChangesNothing) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  checkAt(0);
  // Full screen is seen at 1, gone at 1.6, and seen again at 2.2, so its second counts from 2.2
  // and the pause first shows at 3.2.
  side.front = {true, 2, "Slides"};
  EXPECT_EQ(checkAt(1), "");
  side.front = {};
  EXPECT_EQ(checkAt(1.6), "");
  side.front = {true, 2, "Slides"};
  EXPECT_EQ(checkAt(2.2), "");
  EXPECT_EQ(checkAt(3.2),
            "backdrop: paused, nothing of it seen: a full-screen program or a presentation (the window manager says "
            "the window in front is full screen, the window in front Slides)\n");
}

TEST_F(BackdropSwitch, OnBatteryThePictureIsDrawnSlowly) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  side.battery = true;
  EXPECT_EQ(checkAt(1), "backdrop: slow, on battery: on battery, or the battery saver on\n");
  EXPECT_EQ(backdrop.watch.state, BackdropState::slowOnBattery);
  // The scripted side reports 60 Hz, so the slow state uses the same divisor as the pace test's 60
  // Hz case.
  EXPECT_EQ(backdrop.watch.divisor, 3u) << "one new picture every third frame at 60 Hz";
  EXPECT_EQ(checkAt(2), "");
}

TEST_F(BackdropSwitch, LeavingEndsThePersonsPauseWithoutCountingItTowardsCycling) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  // The pause started at 10 with 4 seconds already counted; leaving at 16 adds 6 seconds to make
  // 10, and those 6 seconds are also handed to the cycling callback.
  backdrop.pause = {true, 10, 4};
  EXPECT_EQ(lines([&] { backdrop.switchBackdrop(false, 16, SwitchCause::person); }),
            "pause: ended, Live Wallpaper left\nbackdrop: left; the desktop as it was\n");
  EXPECT_FALSE(backdrop.pause.paused);
  EXPECT_EQ(backdrop.pause.totalSeconds, 10);
  EXPECT_EQ(cycled, 6);
  EXPECT_EQ(kept, (std::vector<bool>{true, false}));

  // This pause starts at 20 but ends at 19, so its negative span adds nothing to the total.
  backdrop.pause = {true, 20, 0};
  EXPECT_EQ(lines([&] { backdrop.placeChosen(19); }), "pause: ended, a place chosen\n");
  EXPECT_EQ(backdrop.pause.totalSeconds, 0) << "a pause start in the future counts nothing";
  EXPECT_EQ(cycled, 6) << "choosing a place restarts the cycling clock itself";
}

TEST_F(BackdropSwitch, WaitsForTheDesktopAndGoesBackOnceItStayed) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  side.behind = false;
  side.waiting = true;
  EXPECT_EQ(lines([&] { backdrop.desktopEnded(100); }),
            "backdrop: the desktop ended (the desktop program or the window manager restarted or stopped); the "
            "picture kept out of sight and paused until the desktop is back\n");
  EXPECT_TRUE(backdrop.wait.waiting);
  EXPECT_EQ(backdrop.wait.kindAtLoss, 1);
  EXPECT_EQ(side.marks.back(), false);
  EXPECT_EQ(checkAt(100),
            "backdrop: paused, nothing of it seen: the desktop is gone (the desktop program or the window manager "
            "ended)\n");

  // The look at 100 sets the last look; a kind 2 desktop found at 101 differs from the kind 1
  // recorded at the loss and so is not taken.
  backdrop.waitForDesktop(100);
  EXPECT_EQ(backdrop.wait.lastLook, 100);
  side.found = 2;
  backdrop.waitForDesktop(101);
  EXPECT_EQ(backdrop.wait.seenSince, -1) << "a desktop of another kind is not used";
  side.found = 1;
  // At 101.5, less than a second after the look at 101, no new look is made.
  backdrop.waitForDesktop(101.5);
  EXPECT_EQ(backdrop.wait.lastLook, 101) << "looked at once a second in the first minute";
  backdrop.waitForDesktop(102);
  EXPECT_EQ(backdrop.wait.seenSince, 102);
  // Seeing the desktop at 102 only records the time; it is first looked for at 103, after it has
  // stayed for a second.
  EXPECT_EQ(side.looks, 0);
  side.lookRefusal = "the desktop is not yet as it was";
  EXPECT_EQ(lines([&] { backdrop.waitForDesktop(103); }),
            "backdrop: not back yet, looked for again: the desktop is not yet as it was\n");
  // A refused look writes its reason once for each wait, so the same refusal at 104 is silent.
  EXPECT_EQ(lines([&] { backdrop.waitForDesktop(104); }), "") << "written once a wait";
  side.lookRefusal.clear();
  EXPECT_EQ(lines([&] { backdrop.waitForDesktop(105); }),
            "backdrop: back on the new desktop: the desktop's own window, below its icons\n");
  EXPECT_FALSE(backdrop.wait.waiting);
  EXPECT_EQ(backdrop.watch.state, BackdropState::everyPicture);
  EXPECT_EQ(side.marks.back(), true);
}

TEST_F(BackdropSwitch, AfterAMinuteTheDesktopIsLookedForEveryFiveSeconds) {
  backdrop.switchBackdrop(true, 0, SwitchCause::person);
  side.behind = false;
  side.waiting = true;
  lines([&] { backdrop.desktopEnded(0); });
  // After the first minute, looks are five seconds apart: 64 is three seconds after the look at 61
  // and is skipped, while 66 is five seconds after it and looks.
  backdrop.waitForDesktop(61);
  backdrop.waitForDesktop(64);
  EXPECT_EQ(backdrop.wait.lastLook, 61);
  backdrop.waitForDesktop(66);
  EXPECT_EQ(backdrop.wait.lastLook, 66);
  EXPECT_EQ(lines([&] { backdrop.windowManagerStarted(); }),
            "backdrop: the window manager was started again; the tray icon put back\n");
  // A restarted window manager clears the spacing, so the next call looks at once, one second
  // after the last look.
  backdrop.waitForDesktop(67);
  EXPECT_EQ(backdrop.wait.lastLook, 67) << "a new window manager: looked at once";
}

TEST_F(BackdropSwitch, AWindowThatCannotBeMadeAgainEndsTheLoop) {
  std::string why;
  EXPECT_EQ(lines([&] { EXPECT_TRUE(backdrop.windowDestroyed(why)); }),
            "backdrop: the window, destroyed with the desktop, made again out of sight\n");
  // With a refusal from remaking the window, the call returns false and prints the reason, which
  // the caller takes as the end of the loop.
  side.remakeRefusal = "The display would not make the program's window again (no display).";
  EXPECT_EQ(lines([&] { EXPECT_FALSE(backdrop.windowDestroyed(why)); }),
            "backdrop: the window, destroyed with the desktop, could not be made again: The display would not make "
            "the program's window again (no display).\n");
}

}  // namespace
}  // namespace lum::win
